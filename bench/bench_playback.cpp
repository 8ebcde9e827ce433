// Prints, for a generated silent 1024 x 736 15 fps screen recording of lossless tiles (a backdrop of
// tiles, then two new tiles a frame, about 2 % of the stage): the time from the movie's bytes to the
// first painted frame, and the CPU seconds per second of playback when every frame is painted into
// the persistent image (repainting what changed) next to repainting the whole picture every frame,
// at the stage size and fitted into the 768 x 576 player window. Figures are medians of the runs.
//
//   bench_playback [runs]        (default 5)

#include "playback/movie.h"
#include "playback/player.h"
#include "swf/moviewriter.h"
#include "tests/playback/moviefixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

constexpr QSize stageSize{1024, 736};
constexpr int frameRate = 15;
constexpr int frames = 450; // 30 s of playback
constexpr QSize windowSize{768, 576};

double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Lossless RGB tiles of noisy screen-like pixels, so that compression has some work to undo.
void defineTile(swf::MovieWriter &movie, quint16 bitmapId, QSize size, QRandomGenerator &random)
{
    swf::DefineBitsLossless bitmap;
    bitmap.id = bitmapId;
    bitmap.format = swf::LosslessFormat::Rgb32;
    bitmap.width = quint16(size.width());
    bitmap.height = quint16(size.height());
    QByteArray pixels;
    pixels.reserve(size.width() * size.height() * 4);
    const quint32 base = random.generate();
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const bool text = random.bounded(7) == 0;
            pixels.append(char(0xFF));
            pixels.append(char(text ? 20 : (base >> 16) & 0xFF));
            pixels.append(char(text ? 20 : (base >> 8) & 0xFF));
            pixels.append(char(text ? 20 : base & 0xFF));
        }
    }
    movie.defineBitsLossless(bitmap, pixels);
    movie.defineShape(fixtures::bitmapTile(quint16(bitmapId + 1), bitmapId, size));
}

QByteArray recording()
{
    QRandomGenerator random(7);
    swf::MovieWriter movie(10, swf::Rect{0, stageSize.width() * 20, 0, stageSize.height() * 20},
                           quint16(frameRate * 256));
    movie.setBackgroundColor(fixtures::rgba(Qt::white));
    quint16 id = 1;
    quint16 depth = 1;
    for (int y = 0; y < stageSize.height(); y += 64) {
        for (int x = 0; x < stageSize.width(); x += 64) {
            defineTile(movie, id, {64, 64}, random);
            movie.placeObject(fixtures::place(depth++, quint16(id + 1), {x, y}));
            id += 2;
        }
    }
    movie.showFrame();
    for (int frame = 2; frame <= frames; ++frame) {
        // A recorder covers a changed area with a new tile and drops the tile it hides.
        for (QSize size : {QSize(64, 64), QSize(96, 96)}) {
            defineTile(movie, id, size, random);
            const QPoint at(int(random.bounded(stageSize.width() - size.width())),
                            int(random.bounded(stageSize.height() - size.height())));
            movie.placeObject(fixtures::place(depth, quint16(id + 1), at));
            if (depth > 300)
                movie.removeObject2(quint16(depth - 300));
            ++depth;
            id += 2;
        }
        movie.showFrame();
    }
    return movie.movie();
}

struct Figures
{
    double firstFrameMs = 0;
    double partialCpuPerSecond = 0;
    double fullCpuPerSecond = 0;
};

Figures measure(const QByteArray &bytes, QSize size)
{
    Figures figures;
    QElapsedTimer clock;
    clock.start();
    const playback::LoadResult loaded = playback::Movie::load(bytes);
    if (!loaded.movie) {
        std::fprintf(stderr, "bench movie not loaded: %s\n", qPrintable(playback::failureText(*loaded.failure)));
        std::exit(1);
    }
    playback::Player partial(loaded.movie);
    QImage persistent(size, QImage::Format_ARGB32_Premultiplied);
    partial.render(persistent);
    figures.firstFrameMs = double(clock.nsecsElapsed()) / 1e6;

    const double playedSeconds = double(frames - 1) / frameRate;
    double start = cpuSeconds();
    for (int frame = 2; frame <= frames; ++frame) {
        partial.advance();
        partial.render(persistent);
    }
    figures.partialCpuPerSecond = (cpuSeconds() - start) / playedSeconds;

    playback::Player full(loaded.movie);
    QImage whole(size, QImage::Format_ARGB32_Premultiplied);
    start = cpuSeconds();
    for (int frame = 2; frame <= frames; ++frame) {
        full.advance();
        // Writing to the image behind the painter's back makes it repaint everything.
        whole.bits();
        full.render(whole);
    }
    figures.fullCpuPerSecond = (cpuSeconds() - start) / playedSeconds;
    return figures;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;
    const QByteArray movie = recording();
    std::printf("recording: %d x %d at %d fps, %d frames, %.1f MB\n", stageSize.width(), stageSize.height(), frameRate,
                frames, double(movie.size()) / 1e6);
    std::printf("%-26s %16s %22s %22s\n", "output", "first frame ms", "CPU/s, what changed", "CPU/s, everything");
    for (QSize size : {stageSize, windowSize}) {
        std::vector<double> first, partial, full;
        for (int run = 0; run < runs; ++run) {
            const Figures figures = measure(movie, size);
            first.push_back(figures.firstFrameMs);
            partial.push_back(figures.partialCpuPerSecond);
            full.push_back(figures.fullCpuPerSecond);
        }
        const QString label = QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
        std::printf("%-26s %16.1f %22.4f %22.4f\n", qPrintable(label), median(first), median(partial), median(full));
    }
    return 0;
}
