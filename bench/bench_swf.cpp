// Prints, side by side, the median milliseconds to read a ~2 MB screen recording: zlib inflating the
// file alone (the floor), parsing it (container and tag list), parsing and decoding every record with
// the action listing of every script (the walk the engine's "can it play this movie" check makes),
// and the same with every lossless bitmap inflated too. Each run starts again from the file's bytes.
// The movie is made here with MovieWriter; the largest corpus movie is measured too when present.
//
//   bench_swf [runs]        (default 15)

#include "swf/actionwriter.h"
#include "swf/inflate.h"
#include "swf/movie.h"
#include "swf/moviewriter.h"
#include "tests/support/swfdecodeall.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr double goalMs = 20;

// A screen recording in the recorders' manner: 64 x 64 lossless tiles, two new ones a frame, each
// filling one shape placed 1:1 and removed again later, plus a block of stream sound a frame.
QByteArray makeRecording()
{
    swf::MovieWriter movie(8, {0, 1024 * 20, 0, 768 * 20}, 15 * 256);
    movie.setBackgroundColor({255, 255, 255, 255});
    const swf::SoundFormat mp3{swf::SoundCompression::Mp3, 3, true, false};
    movie.soundStreamHead({2, mp3, mp3, 2940, 0});
    quint32 noise = 1;
    quint16 id = 1;
    for (int frame = 0; frame < 120; ++frame) {
        for (int tile = 0; tile < 2; ++tile, id += 2) {
            swf::DefineBitsLossless bitmap;
            bitmap.id = id;
            bitmap.version = 2;
            bitmap.format = swf::LosslessFormat::Rgb32;
            bitmap.width = 64;
            bitmap.height = 64;
            QByteArray pixels(bitmap.inflatedSize(), Qt::Uninitialized);
            for (qsizetype i = 0; i < pixels.size(); i += 4) {
                noise = noise * 1103515245 + 12345;
                pixels[i] = char(0xFF);
                pixels[i + 1] = char(((i / 256 + frame) & 0xF0) | (noise >> 30));
                pixels[i + 2] = char((noise >> 20) & 0x07);
                pixels[i + 3] = char(i / 4 % 64 * 4);
            }
            movie.defineBitsLossless(bitmap, pixels);

            const qint32 x = (frame * 2 + tile) % 16 * 1280;
            const qint32 y = (frame * 2 + tile) / 16 % 12 * 1280;
            swf::DefineShape shape;
            shape.id = quint16(id + 1);
            shape.version = 3;
            shape.bounds = {0, 1280, 0, 1280};
            swf::FillStyle fill;
            fill.type = swf::FillType::ClippedBitmap;
            fill.bitmapId = id;
            fill.matrix = {20, 0, 0, 20, 0, 0};
            shape.shape.styles.fills = {fill};
            swf::StyleChange start;
            start.moveTo = swf::Point{0, 0};
            start.fill1 = 1;
            shape.shape.records = {start, swf::StraightEdge{1280, 0}, swf::StraightEdge{0, 1280},
                                   swf::StraightEdge{-1280, 0}, swf::StraightEdge{0, -1280}};
            movie.defineShape(shape);

            const quint16 depth = quint16(1 + (frame * 2 + tile) % 192);
            if (frame >= 96)
                movie.removeObject2(depth);
            swf::PlaceObject place;
            place.version = 2;
            place.depth = depth;
            place.characterId = shape.id;
            place.matrix = swf::Matrix{1, 0, 0, 1, x, y};
            movie.placeObject(place);
        }
        movie.tag(swf::TagCode::SoundStreamBlock, QByteArray(420, char(frame)));
        if (frame % 50 == 49)
            movie.doAction(swf::ActionWriter().gotoFrame(quint16(frame)).play().end().data());
        movie.showFrame();
    }
    movie.doAction(swf::ActionWriter().stop().end().data());
    movie.showFrame();
    return movie.movie(swf::Compression::Zlib);
}

double medianMs(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void measure(const char *name, const QByteArray &file, int runs)
{
    const swf::Result<swf::Movie> probe = swf::parseMovie(file);
    if (!probe) {
        std::printf("%s: %s\n", name, qPrintable(probe.error().detail));
        return;
    }
    const swftest::DecodeCensus census = swftest::decodeEverything(*probe);
    const QByteArrayView body = QByteArrayView(file).sliced(8);
    const double inflateMs =
        probe->header.compression == swf::Compression::Zlib
            ? medianMs(runs, [&] { swf::inflateZlib(body, swf::ParseLimits{}.maxUncompressedSize, true); })
            : 0;
    const double parseMs = medianMs(runs, [&] { swf::parseMovie(file); });
    const double recordsMs = medianMs(runs, [&] { swftest::decodeEverything(swf::parseMovie(file).value(), false); });
    const double pixelsMs = medianMs(runs, [&] { swftest::decodeEverything(swf::parseMovie(file).value(), true); });
    std::printf("%-34s %6.2f MB file %6.2f MB data %6d tags %6d actions | inflate only %7.2f | parse %7.2f | "
                "+ records %7.2f | + pixels (%.0f MB) %7.2f ms | goal %.0f ms: %s\n",
                name, file.size() / 1e6, probe->data.size() / 1e6, census.tags, census.actionRecords, inflateMs,
                parseMs, recordsMs, census.inflatedBytes / 1e6, pixelsMs, goalMs,
                recordsMs <= goalMs ? "met" : "MISSED");
}

} // namespace

int main(int argc, char **argv)
{
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    std::printf("median of %d runs, milliseconds\n", runs);
    measure("generated recording", makeRecording(), runs);

    const QDir corpus(QStringLiteral(ZAFREL_CORPUS_DIR));
    QFileInfoList movies = corpus.entryInfoList({QStringLiteral("*.swf")}, QDir::Files, QDir::Size);
    if (movies.isEmpty()) {
        std::printf("corpus absent: only the generated recording measured\n");
        return 0;
    }
    QFile largest(movies.first().filePath());
    if (largest.open(QIODevice::ReadOnly))
        measure(qPrintable(movies.first().fileName()), largest.readAll(), runs);
    return 0;
}
