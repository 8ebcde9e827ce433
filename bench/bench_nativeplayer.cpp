// Prints, for our engine in this process, in its own process (started at the click, and started ahead
// as when the pointer rests on the link a second) and for Ruffle side by side, a silent 1024 x 736
// 15 fps movie of lossless tiles (made here: a backdrop of 256 x 256 tiles, then two new 64 x 64 tiles a frame and a
// 256 x 256 one every eighth frame, about 2 % of the stage a frame) played in the player window: the time from
// Reproducir to the first painted frame, the CPU seconds per second of playback of the whole process
// tree (less what reading its memory costs), and its peak PSS above that of the same process before
// the window exists. Each run is a fresh process; the figures are the medians of the runs. Then the
// reader's figure: parsing the movie and deciding which engine plays it.
//
//   bench_nativeplayer [runs]        (default 5; offscreen platform unless QT_QPA_PLATFORM is set)
//
// Ruffle's engine process shows its picture only on a display: run it inside
// tests/support/run-with-window-manager.sh for Ruffle's column.

#include "base/application.h"
#include "bench/askforruffle.h"
#include "bench/processtree.h"
#include "bench/runself.h"
#include "playback/supporttable.h"
#include "player/defaultengine.h"
#include "player/motor/motorpicture.h"
#include "player/native/nativeview.h"
#include "player/tfrmvideo.h"
#include "swf/inflate.h"
#include "swf/movie.h"
#include "swf/moviewriter.h"
#include "tests/player/playerharness.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

constexpr QSize stage{1024, 736};
constexpr int frameRate = 15;
constexpr int movieFrames = 20 * frameRate;
constexpr int playbackMs = 5000;
constexpr int pollMs = 10;
constexpr int memorySampleMs = 500;
// How long the pointer rests on the link before the click, for the process started ahead.
constexpr int restMs = 1000;

constexpr double goalCpu = 0.03;
constexpr double goalFirstFrameMs = 150;
constexpr double goalPssMiB = 60;
constexpr double goalReaderMs = 20;

// A tile of `size` pixels in colours that differ from pixel to pixel and from tile to tile.
void defineTile(swf::MovieWriter &movie, quint16 bitmapId, QSize size, int seed)
{
    swf::DefineBitsLossless bitmap;
    bitmap.id = bitmapId;
    bitmap.format = swf::LosslessFormat::Rgb32;
    bitmap.width = quint16(size.width());
    bitmap.height = quint16(size.height());
    QByteArray pixels;
    pixels.reserve(size.width() * size.height() * 4);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const char xrgb[] = {char(0xFF), char((x * 3 + seed * 41) & 0xFF), char((y * 2 + seed * 17) & 0xFF),
                                 char(((x / 8 + y / 8 + seed) % 4) * 60)};
            pixels.append(xrgb, 4);
        }
    }
    movie.defineBitsLossless(bitmap, pixels);

    swf::DefineShape shape;
    shape.id = quint16(bitmapId + 1);
    shape.version = 3;
    shape.bounds = {0, size.width() * 20, 0, size.height() * 20};
    shape.edgeBounds = shape.bounds;
    swf::FillStyle fill;
    fill.type = swf::FillType::NonSmoothedClippedBitmap;
    fill.bitmapId = bitmapId;
    fill.matrix.scaleX = fill.matrix.scaleY = 20;
    shape.shape.styles.fills.push_back(fill);
    swf::StyleChange start;
    start.moveTo = swf::Point{0, 0};
    start.fill1 = 1;
    const qint32 w = size.width() * 20;
    const qint32 h = size.height() * 20;
    shape.shape.records = {start, swf::StraightEdge{w, 0}, swf::StraightEdge{0, h}, swf::StraightEdge{-w, 0},
                           swf::StraightEdge{0, -h}};
    movie.defineShape(shape);
}

QByteArray tileMovie()
{
    swf::MovieWriter movie(10, swf::Rect{0, stage.width() * 20, 0, stage.height() * 20}, frameRate * 256);
    movie.setBackgroundColor({255, 255, 255, 255});
    quint16 id = 1;
    quint16 depth = 1;
    const auto place = [&](QSize size, QPoint at) {
        defineTile(movie, id, size, id);
        swf::PlaceObject object;
        object.version = 2;
        object.depth = depth++;
        object.characterId = quint16(id + 1);
        object.matrix = swf::Matrix{1, 0, 0, 1, at.x() * 20, at.y() * 20};
        movie.placeObject(object);
        id = quint16(id + 2);
    };
    for (int y = 0; y < stage.height(); y += 256) {
        for (int x = 0; x < stage.width(); x += 256)
            place({256, 256}, {x, y});
    }
    movie.showFrame();
    for (int frame = 2; frame <= movieFrames; ++frame) {
        for (int i = 0; i < 2; ++i)
            place({64, 64}, {((frame * 7 + i * 5) % 16) * 64, ((frame * 3 + i * 7) % 11) * 64});
        if (frame % 8 == 0)
            place({256, 256}, {((frame / 8) % 4) * 256, ((frame / 8) % 3) * 240});
        // Recorders remove what later tiles cover: the display list stays the size of the stage.
        if (depth > 300)
            movie.removeObject2(quint16(depth - 300));
        movie.showFrame();
    }
    return movie.movie(swf::Compression::Zlib);
}

struct Figures
{
    QString engine;
    double firstFrameMs = 0;
    double cpuPerSecond = 0;
    double pssAboveIdleMiB = 0;
};

Figures measureOnce(const QString &movie, const player::EngineSetup &engines)
{
    Figures figures;
    const double idlePss = bench::treePssMiB();
    bench::MemorySampler memorySampler;
    TfrmVideo window(nullptr, engines);

    QElapsedTimer clock;
    QElapsedTimer playback;
    double cpuAtFirstFrame = 0;
    // Polled often until the first frame shows, then seldom: the measuring must not be the load.
    QTimer poll;
    QTimer memory;
    QObject::connect(&poll, &QTimer::timeout, &window, [&] {
        if (!window.isVisible() || !harness::showsPattern(harness::grabPlayer(window)))
            return;
        figures.firstFrameMs = double(clock.nsecsElapsed()) / 1e6;
        poll.stop();
        figures.engine = window.findChild<player::NativeView *>()     ? QStringLiteral("native")
                         : window.findChild<player::MotorPicture *>() ? QStringLiteral("process")
                                                                      : QStringLiteral("ruffle");
        cpuAtFirstFrame = bench::treeCpuSeconds();
        playback.start();
        memory.start(memorySampleMs);
        QTimer::singleShot(playbackMs, &window, [&] {
            figures.cpuPerSecond = (bench::treeCpuSeconds() - cpuAtFirstFrame - memorySampler.cpuSeconds()) /
                                   (double(playback.nsecsElapsed()) / 1e9);
            memorySampler.sample();
            window.close();
        });
    });
    QObject::connect(&memory, &QTimer::timeout, &window, [&] { memorySampler.sample(); });
    poll.start(pollMs);
    clock.start();
    window.Reproducir(QStringLiteral("Prueba de rendimiento"), movie, stage.width(), stage.height());
    figures.pssAboveIdleMiB = std::max(memorySampler.peakMiB(), idlePss) - idlePss;
    return figures;
}

int runOnce(int argc, char **argv, const QString &engine, const QString &movie)
{
    const auto application = prepareApplication(argc, argv);
    const bool process = engine == u"process" || engine == u"started-ahead";
    const player::EngineSetup engines = engine == u"ruffle" ? bench::ruffleOutright()
                                        : process           ? bench::ourEngineProcess()
                                                            : bench::ourEngineHere();
    // As when the pointer rested on the link before the click.
    if (engine == u"started-ahead") {
        player::preparePlay(movie, engines);
        QEventLoop rest;
        QTimer::singleShot(restMs, &rest, &QEventLoop::quit);
        rest.exec();
    }
    const Figures f = measureOnce(movie, engines);
    std::printf("%s %.1f %.4f %.1f\n", qPrintable(engine == u"started-ahead" ? engine : f.engine), f.firstFrameMs,
                f.cpuPerSecond, f.pssAboveIdleMiB);
    return 0;
}

struct Columns
{
    QString engine;
    QList<double> values[3];
};

bool measure(const QString &engine, const QString &movie, int runs, Columns &columns)
{
    for (int run = 0; run < runs; ++run) {
        const QList<QByteArray> values = bench::runSelf({QStringLiteral("--run"), engine, movie});
        if (values.isEmpty()) {
            std::fprintf(stderr, "%s run %d failed\n", qPrintable(engine), run + 1);
            return false;
        }
        std::printf("%s run %d: %s\n", qPrintable(engine), run + 1, values.join(' ').constData());
        if (values.size() < 4)
            return false;
        columns.engine = QString::fromLatin1(values.at(0));
        for (int i = 0; i < 3; ++i)
            columns.values[i].append(values.at(i + 1).toDouble());
    }
    return true;
}

const char *verdict(double value, double goal) { return value <= goal ? "met" : "MISSED"; }

// Parsing the file and deciding which engine plays it, as opening a movie does; beside it, zlib
// inflating the file's body alone, the floor of any reader.
struct ReaderFigures
{
    double readerMs = -1;
    double inflateMs = 0;
    qsizetype inflatedBytes = 0;
};

ReaderFigures readerFigures(const QByteArray &file)
{
    ReaderFigures figures;
    QList<double> reader;
    QList<double> inflate;
    for (int run = 0; run < 15; ++run) {
        QElapsedTimer clock;
        clock.start();
        const auto parsed = swf::parseMovie(file);
        if (!parsed || !playback::classify(*parsed).playsNatively())
            return figures;
        reader.append(double(clock.nsecsElapsed()) / 1e6);
        figures.inflatedBytes = parsed->data.size();
        clock.start();
        swf::inflateZlib(QByteArrayView(file).sliced(8), swf::ParseLimits{}.maxUncompressedSize, true);
        inflate.append(double(clock.nsecsElapsed()) / 1e6);
    }
    figures.readerMs = bench::median(reader);
    figures.inflateMs = bench::median(inflate);
    return figures;
}

int runAll(int runs)
{
    QTemporaryDir folder;
    const QByteArray bytes = tileMovie();
    const QString movie = folder.filePath(QStringLiteral("tiles.swf"));
    QFile file(movie);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(movie));
        return 1;
    }
    file.close();

    Columns native;
    Columns process;
    Columns ahead;
    Columns ruffle;
    if (!measure(QStringLiteral("native"), movie, runs, native) ||
        !measure(QStringLiteral("process"), movie, runs, process) ||
        !measure(QStringLiteral("started-ahead"), movie, runs, ahead) ||
        !measure(QStringLiteral("ruffle"), movie, runs, ruffle))
        return 1;

    std::printf("\nmovie %dx%d, %d fps, %d frames of lossless tiles, silent, %.2f MB; window %dx%d; %d runs each; "
                "platform %s\n",
                stage.width(), stage.height(), frameRate, movieFrames, double(bytes.size()) / 1e6, stage.width(),
                stage.height(), runs, qgetenv("QT_QPA_PLATFORM").constData());
    // Our engine in this process and in its own, side by side; the goals are the launcher's, which
    // plays it in its own: its first frame once the pointer rested on the link, as it does before a click.
    std::printf("%-48s %12s %12s %14s %12s %10s\n", "median", qPrintable(native.engine), qPrintable(process.engine),
                qPrintable(ahead.engine), qPrintable(ruffle.engine), "goal");
    const auto medians = [&](int column) {
        return std::array{bench::median(native.values[column]), bench::median(process.values[column]),
                          bench::median(ahead.values[column]), bench::median(ruffle.values[column])};
    };
    const auto cpu = medians(1);
    const auto first = medians(0);
    const auto pss = medians(2);
    std::printf("%-48s %12.4f %12.4f %14.4f %12.4f %10.2f  %s\n", "CPU cores while playing (process tree, 5 s)", cpu[0],
                cpu[1], cpu[2], cpu[3], goalCpu, verdict(cpu[1], goalCpu));
    std::printf("%-48s %12.1f %12.1f %14.1f %12.1f %10.0f  %s\n", "Reproducir to first painted frame (ms)", first[0],
                first[1], first[2], first[3], goalFirstFrameMs, verdict(first[2], goalFirstFrameMs));
    std::printf("%-48s %12.1f %12.1f %14.1f %12.1f %10.0f  %s\n", "peak PSS above the idle process (MiB)", pss[0],
                pss[1], pss[2], pss[3], goalPssMiB, verdict(pss[1], goalPssMiB));
    const ReaderFigures reader = readerFigures(bytes);
    std::printf("%-48s %12.2f %12s %10.0f  %s\n", "parse + classify the movie (ms)", reader.readerMs, "", goalReaderMs,
                reader.readerMs >= 0 ? verdict(reader.readerMs, goalReaderMs) : "not native");
    std::printf("%-48s %12.2f   (%.2f MB inflated)\n", "  of which zlib alone inflating the file (ms)",
                reader.inflateMs, double(reader.inflatedBytes) / 1e6);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 4 && QByteArrayView(argv[1]) == "--run")
        return runOnce(1, argv, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    QCoreApplication application(argc, argv);
    return runAll(argc > 1 ? std::max(1, atoi(argv[1])) : 5);
}
