// Prints, side by side, for the menu window and for a bare Qt window of the same size in a program of
// its own that links Qt Widgets only (bench_barewindow):
// the time from starting the process to the window's first exposure, the process's PSS once the
// window has rested for a second, and for the menu the PSS of the process and all its descendants
// after a movie that needs Ruffle has played for three seconds and its window has closed. Each run
// is a fresh process; the figures are the medians of the runs.
//
//   bench_menustart [runs]        (default 5; needs an X server: DISPLAY, or run it under
//                                  tests/support/run-with-window-manager.sh)

#include "base/application.h"
#include "bench/firstexposure.h"
#include "bench/processtree.h"
#include "menu/tfrmmain.h"
#include "player/tfrmvideo.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <unistd.h>

TfrmMain *frmMain = nullptr;

namespace {

constexpr int restMs = 1000;
constexpr int moviePlayMs = 3000;
constexpr int engineGoneTimeoutMs = 10000;
constexpr int repeatedPlays = 10;
constexpr int repeatedPlayMs = 1000;
const char sampleMovie[] = ZAFREL_COURSE_DIR "/Acceso Zafrel9.swf";

// Plays the movie in a player window for `ms`, calls `playing` then, closes the window and waits for
// its engine's process to end.
void playFor(QWidget *menu, const player::EngineSetup &engines, const QString &movie, int ms,
             const std::function<void()> &playing)
{
    {
        TfrmVideo player(menu, engines);
        QTimer::singleShot(ms, &player, [&] {
            playing();
            player.close();
        });
        player.Reproducir(QStringLiteral("Prueba"), movie, 774, 608);
    }
    QElapsedTimer gone;
    gone.start();
    while (bench::processTree().size() > 1 && gone.elapsed() < engineGoneTimeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::processEvents();
}

// One run of the menu in this process: prints "startMs restPss duringMoviePss afterMoviePss processes
// afterRepeatedPss", the last the menu's own PSS after the movie and ten more plays of a second each.
int runMenu(int argc, char **argv, qint64 startedNs)
{
    const auto application = prepareApplication(argc, argv);
    const player::EngineSetup engines{{},
                                      {},
                                      QStringLiteral(ZAFREL_COURSE_DIR "/zafrel-motorweb"),
                                      QStringLiteral(ZAFREL_COURSE_DIR "/ruffle"),
                                      {},
                                      QStringLiteral(ZAFREL_COURSE_DIR "/zafrel-motor")};
    std::unique_ptr<QWidget> window(frmMain = new TfrmMain(nullptr, engines));
    double startMs = 0;
    double restPss = 0;
    double afterMoviePss = -1;
    double duringMoviePss = -1;
    int duringMovieProcesses = 0;
    double afterRepeatedPss = -1;
    window->winId();
    bench::ExposeWatch watch(window->windowHandle(), [&] {
        startMs = double(bench::monotonicNs() - startedNs) / 1e6;
        QTimer::singleShot(restMs, [&] {
            restPss = bench::pssMiB({int(getpid())});
            if (!QFile::exists(QLatin1String(sampleMovie))) {
                QCoreApplication::quit();
                return;
            }
            playFor(window.get(), engines, QLatin1String(sampleMovie), moviePlayMs, [&] {
                const QList<int> tree = bench::processTree();
                duringMoviePss = bench::pssMiB(tree);
                duringMovieProcesses = int(tree.size());
            });
            afterMoviePss = bench::pssMiB(bench::processTree());
            for (int play = 0; play < repeatedPlays; ++play)
                playFor(window.get(), engines, QLatin1String(sampleMovie), repeatedPlayMs, [] {});
            afterRepeatedPss = bench::pssMiB({int(getpid())});
            QCoreApplication::quit();
        });
    });
    window->show();
    application->exec();
    std::printf("%.1f %.1f %.1f %.1f %d %.1f\n", startMs, restPss, duringMoviePss, afterMoviePss, duringMovieProcesses,
                afterRepeatedPss);
    return 0;
}

int runAll(int runs)
{
    std::printf("%-34s %18s %16s %26s %25s %28s\n", "window", "start to shown ms", "PSS at rest MiB",
                "tree PSS playing MiB (n)", "tree PSS after movie MiB", "PSS after 10 more plays MiB");
    const QString bareWindow = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_barewindow");
    for (const bool menu : {false, true}) {
        QList<double> start, rest, during, processes, after, repeated;
        for (int run = 0; run < runs; ++run) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            const QString started = QString::number(bench::monotonicNs());
            if (menu)
                child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--menu"), started});
            else
                child.start(bareWindow, {started});
            child.waitForFinished(60000);
            const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
            if (figures.size() != (menu ? 6 : 2))
                continue;
            start << figures[0].toDouble();
            rest << figures[1].toDouble();
            if (menu) {
                during << figures[2].toDouble();
                after << figures[3].toDouble();
                processes << figures[4].toDouble();
                repeated << figures[5].toDouble();
            }
        }
        if (start.isEmpty())
            return 1;
        const QString playing =
            menu ? QStringLiteral("%1 (%2)").arg(bench::median(during), 0, 'f', 1).arg(bench::median(processes))
                 : QStringLiteral("-");
        const QString afterMovie = menu ? QString::number(bench::median(after), 'f', 1) : QStringLiteral("-");
        const QString afterRepeated = menu ? QString::number(bench::median(repeated), 'f', 1) : QStringLiteral("-");
        std::printf("%-34s %18.1f %16.1f %26s %25s %28s\n",
                    menu ? "menu (zafrel9demo's window)" : "bare QWidget 622 x 572, own binary", bench::median(start),
                    bench::median(rest), qPrintable(playing), qPrintable(afterMovie), qPrintable(afterRepeated));
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--menu") == 0) {
        const qint64 started = QByteArray(argv[2]).toLongLong();
        int count = 1;
        return runMenu(count, argv, started);
    }
    QCoreApplication application(argc, argv);
    return runAll(argc > 1 ? QByteArray(argv[1]).toInt() : 5);
}
