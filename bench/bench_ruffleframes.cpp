// Prints what a frame costs when Ruffle's frames are stepped and written as pictures, next to the
// movie's own frame time (what the player spends on a frame playing in real time). The movie is a
// generated 774 x 608 video with stream sound at 15 frames a second. Figures are medians of the runs:
//   start      the whole call for frame 1 alone: web engine, page, engine, movie
//   step       each further frame run but not written (frame N alone, less the start, over N - 1)
//   step+png   each further frame run and written (frames 1..N, less the start, over N - 1)
//
//   bench_ruffleframes [frames] [runs]      (defaults 120 and 3; offscreen unless QT_QPA_PLATFORM is set)

#include "oracle/ruffleframes.h"
#include "tests/player/playerharness.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace {

constexpr QSize movieSize{774, 608};
constexpr double movieFrameRate = 15; // the rate harness::makeMovie writes
constexpr int movieSeconds = 12;

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// Milliseconds for one call, or a negative value when it fails.
double timedRender(const QString &movie, const QList<int> &frames, const QString &outDir)
{
    QElapsedTimer timer;
    timer.start();
    const oracle::RuffleFrames::Result result = oracle::RuffleFrames::render(
        movie, {}, oracle::RuffleFrames::Quality::High, frames, outDir, nullptr, harness::engineFolder());
    if (result.status != oracle::RuffleFrames::Result::Status::Ok) {
        std::fprintf(stderr, "bench_ruffleframes: %s\n", qPrintable(result.message));
        return -1;
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

int bench(int frameCount, int runs)
{
    QTemporaryDir folder;
    const QString movie = harness::makeMovie(folder.path(), QStringLiteral("bench.swf"), movieSize, movieSeconds);
    if (movie.isEmpty()) {
        std::fprintf(stderr, "bench_ruffleframes: ffmpeg cannot make the movie\n");
        return 1;
    }
    QList<int> allFrames(frameCount);
    std::iota(allFrames.begin(), allFrames.end(), 1);

    QList<double> start, step, stepAndPng;
    for (int run = 0; run < runs; ++run) {
        const double first = timedRender(movie, {1}, folder.filePath(QStringLiteral("first")));
        const double last = timedRender(movie, {frameCount}, folder.filePath(QStringLiteral("last")));
        const double every = timedRender(movie, allFrames, folder.filePath(QStringLiteral("every")));
        if (first < 0 || last < 0 || every < 0)
            return 1;
        start << first;
        step << (last - first) / (frameCount - 1);
        stepAndPng << (every - first) / (frameCount - 1);
    }
    std::printf("movie %dx%d at %.0f frames/s, %d frames, %d runs\n", movieSize.width(), movieSize.height(),
                movieFrameRate, frameCount, runs);
    std::printf("%-34s %10s\n", "", "ms");
    std::printf("%-34s %10.1f\n", "player, one frame in real time", 1000 / movieFrameRate);
    std::printf("%-34s %10.1f\n", "ruffleframes, start (frame 1)", median(start));
    std::printf("%-34s %10.1f\n", "ruffleframes, each frame stepped", median(step));
    std::printf("%-34s %10.1f\n", "ruffleframes, each frame + PNG", median(stepAndPng));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return harness::runSuite(argc, argv, [](int count, char **arguments) {
        const int frames = count > 1 ? std::max(2, QString::fromLocal8Bit(arguments[1]).toInt()) : 120;
        const int runs = count > 2 ? std::max(1, QString::fromLocal8Bit(arguments[2]).toInt()) : 3;
        return bench(frames, runs);
    });
}
