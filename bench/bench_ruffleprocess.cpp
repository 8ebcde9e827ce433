// Prints, for a generated 774 x 608 movie (or each movie given) played in a 774 x 608 window: the time from Reproducir
// to the first painted movie frame, the CPU seconds per second of playback of the whole process tree (the program, the
// engine process and the web engine's processes; the program itself at rest while it is measured, as bench_chromium.sh
// leaves Chromium) in the first five seconds after that frame and in the five after them, and the peak PSS of that
// tree, side by side for Ruffle in the engine process as the launcher runs it (with the painter chosen for the machine,
// with Qt Quick's default painter forced, and with that painter and WebGL on the machine's OpenGL, which without a GPU
// is Mesa's software one), and Ruffle in the program's own process as it ran before. Each run is a fresh process; the
// figures are the medians of the runs. The frames are read off the screen, so it needs an X server:
//
//   tests/support/run-with-window-manager.sh build/bench/bench_ruffleprocess [runs [MOVIE...]]   (default 5)

#include "base/application.h"
#include "bench/askforruffle.h"
#include "bench/processtree.h"
#include "bench/runself.h"
#include "player/ruffle/playerprocess.h"
#include "player/ruffle/ruffleprocessengine.h"
#include "player/tfrmvideo.h"
#include "tests/player/playerharness.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <utility>

namespace {

constexpr QSize movieSize{774, 608};
constexpr QSize windowSize{774, 608};
constexpr int movieSeconds = 12;
// Two spans of playback after the first frame: its first seconds, and the seconds after, which is
// what bench_chromium.sh measures of Chromium (from 4 s after its start).
constexpr int playbackMs = 5000;
constexpr int pollMs = 10;
constexpr int memorySampleMs = 100;

struct Figures
{
    double creationMs = 0;
    double firstFrameMs = 0;
    double cpuPerSecond = 0;
    double laterCpuPerSecond = 0;
    double peakPssMiB = 0;
};

Figures measureOnce(const QString &movie, const player::EngineSetup &engines)
{
    Figures figures;
    QElapsedTimer clock;
    clock.start();
    TfrmVideo window(nullptr, engines);
    figures.creationMs = double(clock.nsecsElapsed()) / 1e6;

    QElapsedTimer memoryClock;
    double cpuAtFirstFrame = 0;
    double cpuAfterFirstSpan = 0;
    QTimer poll;
    bench::MemorySampler memory;
    // The seconds of playback are measured with this process at rest, as it is in the launcher: the
    // screen grabs and the memory readings of the tree would cost more than the player itself.
    const auto endFirstSpan = [&] {
        cpuAfterFirstSpan = bench::treeCpuSeconds();
        figures.cpuPerSecond = (cpuAfterFirstSpan - cpuAtFirstFrame) / (playbackMs / 1000.0);
    };
    const auto endPlayback = [&] {
        figures.laterCpuPerSecond = (bench::treeCpuSeconds() - cpuAfterFirstSpan) / (playbackMs / 1000.0);
        memory.sample();
        window.close();
    };
    QObject::connect(&poll, &QTimer::timeout, &window, [&] {
        if (!window.isVisible())
            return;
        if (!memoryClock.isValid() || memoryClock.elapsed() >= memorySampleMs) {
            memory.sample();
            memoryClock.start();
        }
        if (!harness::showsPattern(harness::grabPlayer(window)))
            return;
        poll.stop();
        figures.firstFrameMs = double(clock.nsecsElapsed()) / 1e6;
        cpuAtFirstFrame = bench::treeCpuSeconds();
        // Precise: a coarse timer of seconds may fire 5 % off the spans the figures are divided by.
        QTimer::singleShot(playbackMs, Qt::PreciseTimer, &window, endFirstSpan);
        QTimer::singleShot(2 * playbackMs, Qt::PreciseTimer, &window, endPlayback);
    });
    poll.start(pollMs);
    clock.start();
    window.Reproducir(QStringLiteral("Prueba de rendimiento"), movie, windowSize.width(), windowSize.height());
    figures.peakPssMiB = memory.peakMiB();
    return figures;
}

// Where Ruffle runs in one column of the table, and the painter its view is told to use (empty: the
// one the engine process chooses for the machine).
struct Arrangement
{
    const char *name;
    const char *title;
    bool ownProcess;
    const char *quickBackend;
    // Started while the pointer rested on the link, this long before the click.
    int warmMs;
    // For the web engine: without a GPU its list of drivers refuses the software OpenGL for WebGL.
    const char *chromiumFlags;
};

// clang-format off
constexpr Arrangement arrangements[] = {
    {"process", "engine process, painter for the machine", false, "", 0, ""},
    {"process-warm", "the same, started 3 s before the click", false, "", 3000, ""},
    {"process-rhi", "engine process, Qt Quick default painter", false, "rhi", 0, ""},
    {"process-webgl", "the same, WebGL on the machine's OpenGL", false, "rhi", 0, "--ignore-gpu-blocklist"},
    {"in-process", "in the program's process (before)", true, "", 0, ""},
};
// clang-format on

int runOnce(int argc, char **argv, const QString &movie, const Arrangement &arrangement)
{
    if (arrangement.ownProcess)
        player::prepareProcess();
    const auto application = prepareApplication(argc, argv);
    // The movie is one our own engine plays: Ruffle is asked for outright, in either arrangement.
    player::EngineSetup engines = bench::ruffleOutright();
    if (arrangement.ownProcess)
        engines.factory = harness::ruffleHere();
    if (arrangement.warmMs > 0) {
        player::warmEngineProcess({engines.engineProgram, engines.engineFolder});
        QElapsedTimer rest;
        rest.start();
        while (rest.elapsed() < arrangement.warmMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    const Figures f = measureOnce(movie, engines);
    std::printf("%.1f %.1f %.3f %.3f %.1f\n", f.creationMs, f.firstFrameMs, f.cpuPerSecond, f.laterCpuPerSecond,
                f.peakPssMiB);
    return 0;
}

int runMovie(int runs, const QString &movie)
{
    constexpr int figureCount = 5;
    QList<double> columns[std::size(arrangements)][figureCount];
    for (int run = 0; run < runs; ++run) {
        for (size_t a = 0; a < std::size(arrangements); ++a) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            if (*arrangements[a].quickBackend)
                environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QLatin1String(arrangements[a].quickBackend));
            if (*arrangements[a].chromiumFlags)
                environment.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"),
                                   QLatin1String(arrangements[a].chromiumFlags));
            const QList<QByteArray> values =
                bench::runSelf({QStringLiteral("--run"), movie, QLatin1String(arrangements[a].name)}, environment);
            if (values.isEmpty()) {
                std::fprintf(stderr, "run %d (%s) failed\n", run + 1, arrangements[a].name);
                return 1;
            }
            for (int i = 0; i < figureCount && i < values.size(); ++i)
                columns[a][i].append(values.at(i).toDouble());
        }
    }
    std::printf("movie %s; window %dx%d; %d runs; platform %s\n", qPrintable(QFileInfo(movie).fileName()),
                windowSize.width(), windowSize.height(), runs, qgetenv("QT_QPA_PLATFORM").constData());
    std::printf("%-44s %14s %14s %12s %12s %12s\n", "Ruffle", "window ms", "first frame ms", "CPU s/s 0-5",
                "CPU s/s 5-10", "peak PSS MiB");
    for (size_t a = 0; a < std::size(arrangements); ++a)
        std::printf("%-44s %14.1f %14.1f %12.3f %12.3f %12.1f\n", arrangements[a].title, bench::median(columns[a][0]),
                    bench::median(columns[a][1]), bench::median(columns[a][2]), bench::median(columns[a][3]),
                    bench::median(columns[a][4]));
    return 0;
}

int runAll(int runs, QStringList movies)
{
    QTemporaryDir folder;
    if (movies.isEmpty()) {
        // The test pattern at 774x608, 15 fps, with MP3 sound.
        movies << harness::makeMovie(folder.path(), QStringLiteral("bench.swf"), movieSize, movieSeconds);
        if (movies.constFirst().isEmpty()) {
            std::fprintf(stderr, "ffmpeg could not make the movie\n");
            return 1;
        }
    }
    for (const QString &movie : std::as_const(movies)) {
        if (const int failed = runMovie(runs, QFileInfo(movie).absoluteFilePath()))
            return failed;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && QByteArrayView(argv[1]) == "--run") {
        for (const Arrangement &arrangement : arrangements)
            if (QByteArrayView(argv[3]) == arrangement.name)
                return runOnce(1, argv, QString::fromLocal8Bit(argv[2]), arrangement);
        return 2;
    }
    QCoreApplication application(argc, argv);
    QStringList movies;
    for (int i = 2; i < argc; ++i)
        movies << QString::fromLocal8Bit(argv[i]);
    return runAll(argc > 1 ? std::max(1, atoi(argv[1])) : 5, movies);
}
