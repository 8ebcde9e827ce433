// Prints what one hostile movie costs the engine: its size on disk, the time to load it, the time to
// play and paint its frames (at 1024 x 768, a large player window), how it ended and the process's peak memory. One
// movie per run, so that the peak is its own.
//
//   bench_budgets frames COUNT          COUNT empty frames
//   bench_budgets bitmaps COUNT SIDE    COUNT lossless bitmaps of SIDE x SIDE pixels
//   bench_budgets strings DOUBLINGS     a script keeping a 2^DOUBLINGS-character string per frame
//   bench_budgets objects COUNT         a script keeping COUNT more objects per frame
//   bench_budgets edges COUNT           one shape of COUNT crossing edges
//   bench_budgets wide COUNT PLACES     one shape of COUNT edges across the width, placed PLACES times
//   bench_budgets file PATH             a movie file, to compare with a real one
// An optional last argument sets the frames played (default 60).

#include "playback/movie.h"
#include "playback/player.h"
#include "tests/playback/hostilefixtures.h"
#include "tests/playback/moviefixtures.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <sys/resource.h>

namespace {

QByteArray makeMovie(const QStringList &args)
{
    const QString kind = args.value(1);
    const int count = args.value(2).toInt();
    if (kind == QLatin1String("frames"))
        return fixtures::emptyFramesMovie(count);
    if (kind == QLatin1String("bitmaps"))
        return fixtures::bitmapsMovie(count, QSize(args.value(3).toInt(), args.value(3).toInt()));
    if (kind == QLatin1String("strings"))
        return fixtures::growingStringsMovie(count);
    if (kind == QLatin1String("objects"))
        return fixtures::growingObjectsMovie(count);
    if (kind == QLatin1String("edges"))
        return fixtures::crossingEdgesMovie(count);
    if (kind == QLatin1String("wide"))
        return fixtures::wideEdgesMovie(count, args.value(3).toInt());
    if (kind == QLatin1String("file")) {
        QFile file(args.value(2));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    return {};
}

long peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QByteArray bytes = makeMovie(args);
    if (bytes.isEmpty()) {
        std::fprintf(stderr, "usage: bench_budgets frames|bitmaps|strings|objects|edges|wide COUNT [SIDE|PLACES] "
                             "[FRAMES], or file PATH [FRAMES]\n");
        return 2;
    }
    const int plays =
        args.size() > (QStringList{"bitmaps", "wide"}.contains(args.value(1)) ? 4 : 3) ? args.last().toInt() : 60;
    std::printf("movie %lld bytes, peak before loading %ld MB\n", qlonglong(bytes.size()), peakMegabytes());
    QElapsedTimer timer;
    timer.start();
    const playback::LoadResult loaded = playback::Movie::load(bytes);
    std::printf("load %lld ms, peak %ld MB: %s\n", timer.elapsed(), peakMegabytes(),
                loaded.movie ? "loaded" : qPrintable(playback::failureText(*loaded.failure)));
    if (!loaded.movie)
        return 0;
    timer.restart();
    playback::Player player(loaded.movie);
    QImage image(QSize(1024, 768), QImage::Format_ARGB32_Premultiplied);
    int shown = 1;
    for (; shown <= plays && !player.failure(); ++shown) {
        player.render(image);
        player.advance();
    }
    std::printf("%d frames played in %lld ms, peak %ld MB: %s\n", shown - 1, timer.elapsed(), peakMegabytes(),
                player.failure() ? qPrintable(playback::failureText(*player.failure())) : "playing");
    return 0;
}
