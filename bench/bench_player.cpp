// Prints, for a generated 774 x 608 movie played in a 774 x 608 window: the time from Reproducir to
// the first painted movie frame, the CPU seconds per second of playback of the whole process tree
// (the program and the web engine's processes) and the peak PSS of that tree. Each run is a fresh
// process; the figures are the medians of the runs.
//
//   bench_player [runs]        (default 5; runs on the offscreen platform unless QT_QPA_PLATFORM is set)

#include "app/program.h"
#include "bench/processtree.h"
#include "player/enginefiles.h"
#include "player/tfrmvideo.h"
#include "tests/player/playerharness.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

constexpr QSize movieSize{774, 608};
constexpr QSize windowSize{774, 608};
constexpr int movieSeconds = 12;
constexpr int playbackMs = 5000;
constexpr int pollMs = 10;
constexpr int memorySampleMs = 100;

struct Figures
{
    double creationMs = 0;
    double firstFrameMs = 0;
    double cpuPerSecond = 0;
    double peakPssMiB = 0;
};

Figures measureOnce(const QString &movie)
{
    Figures figures;
    QElapsedTimer clock;
    clock.start();
    TfrmVideo window(nullptr);
    figures.creationMs = double(clock.nsecsElapsed()) / 1e6;

    QWidget *control = window.findChild<QWidget *>(QStringLiteral("ShockwaveFlash1"));
    QElapsedTimer playback;
    QElapsedTimer memoryClock;
    double cpuAtFirstFrame = 0;
    bool painted = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &window, [&] {
        if (!window.isVisible())
            return;
        if (!memoryClock.isValid() || memoryClock.elapsed() >= memorySampleMs) {
            figures.peakPssMiB = std::max(figures.peakPssMiB, bench::treePssMiB());
            memoryClock.start();
        }
        if (!painted) {
            if (!harness::showsPattern(control->grab().toImage()))
                return;
            painted = true;
            figures.firstFrameMs = double(clock.nsecsElapsed()) / 1e6;
            cpuAtFirstFrame = bench::treeCpuSeconds();
            playback.start();
            return;
        }
        if (playback.elapsed() >= playbackMs) {
            figures.cpuPerSecond =
                (bench::treeCpuSeconds() - cpuAtFirstFrame) / (double(playback.nsecsElapsed()) / 1e9);
            window.close();
        }
    });
    poll.start(pollMs);
    clock.start();
    window.Reproducir(QStringLiteral("Prueba de rendimiento"), movie, windowSize.width(), windowSize.height());
    return figures;
}

int runOnce(int argc, char **argv, const QString &movie)
{
    const auto application = prepareApplication(argc, argv);
    player::setEngineFolder(QStringLiteral(ZAFREL_COURSE_DIR "/ruffle"));
    const Figures f = measureOnce(movie);
    std::printf("%.1f %.1f %.3f %.1f\n", f.creationMs, f.firstFrameMs, f.cpuPerSecond, f.peakPssMiB);
    return 0;
}

int runAll(int runs)
{
    QTemporaryDir folder;
    const QString movie = harness::makeMovie(folder.path(), QStringLiteral("bench.swf"), movieSize, movieSeconds);
    if (movie.isEmpty()) {
        std::fprintf(stderr, "ffmpeg could not make the movie\n");
        return 1;
    }
    QList<double> columns[4];
    for (int run = 0; run < runs; ++run) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--run"), movie});
        if (!child.waitForFinished(120000) || child.exitCode() != 0) {
            std::fprintf(stderr, "run %d failed\n", run + 1);
            return 1;
        }
        const QList<QByteArray> values = child.readAllStandardOutput().trimmed().split('\n').last().split(' ');
        std::printf("run %d: %s\n", run + 1, values.join(' ').constData());
        for (int i = 0; i < 4 && i < values.size(); ++i)
            columns[i].append(values.at(i).toDouble());
    }
    std::printf("movie %dx%d, 15 fps, MP3 sound; window %dx%d; %d runs; platform %s\n", movieSize.width(),
                movieSize.height(), windowSize.width(), windowSize.height(), runs,
                qgetenv("QT_QPA_PLATFORM").constData());
    std::printf("window creation (web engine and host page up):  %8.1f ms (median)\n", bench::median(columns[0]));
    std::printf("Reproducir to first painted movie frame:        %8.1f ms (median)\n", bench::median(columns[1]));
    std::printf("process-tree CPU per second of playback:        %8.3f s/s (median, over %d s)\n",
                bench::median(columns[2]), playbackMs / 1000);
    std::printf("peak PSS of the player's processes:             %8.1f MiB (median)\n", bench::median(columns[3]));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && QByteArrayView(argv[1]) == "--run")
        return runOnce(1, argv, QString::fromLocal8Bit(argv[2]));
    QCoreApplication application(argc, argv);
    return runAll(argc > 1 ? std::max(1, atoi(argv[1])) : 5);
}
