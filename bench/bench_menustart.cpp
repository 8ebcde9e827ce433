// Prints, side by side, for the menu window and for a bare Qt window of the same size built here:
// the time from starting the process to the window's first exposure, the process's PSS once the
// window has rested for a second, and for the menu the PSS of the process and all its descendants
// after a movie that needs Ruffle has played for three seconds and its window has closed. Each run
// is a fresh process; the figures are the medians of the runs.
//
//   bench_menustart [runs]        (default 5; needs an X server: DISPLAY, or run it under
//                                  tests/support/run-with-window-manager.sh)

#include "base/application.h"
#include "bench/processtree.h"
#include "menu/tfrmmain.h"
#include "player/tfrmvideo.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <ctime>
#include <functional>
#include <unistd.h>

TfrmMain *frmMain = nullptr;

namespace {

constexpr int restMs = 1000;
constexpr int moviePlayMs = 3000;
constexpr int engineGoneTimeoutMs = 10000;
// The menu's client size.
constexpr QSize menuSize{622, 572};
const char sampleMovie[] = ZAFREL_COURSE_DIR "/Acceso Zafrel9.swf";

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Calls `shown` once, at the window's first exposure.
class ExposeWatch final : public QObject
{
public:
    ExposeWatch(QWindow *window, std::function<void()> shown) : m_shown(std::move(shown))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && m_shown && static_cast<QWindow *>(watched)->isExposed()) {
            auto shown = std::move(m_shown);
            m_shown = nullptr;
            shown();
        }
        return false;
    }

private:
    std::function<void()> m_shown;
};

// One run in this process: prints "startMs restPss duringMoviePss afterMoviePss processes" (the
// movie's figures -1 and 0 for the bare window).
int runOnce(int argc, char **argv, bool menu, qint64 startedNs)
{
    const auto application = prepareApplication(argc, argv);
    const player::EngineSetup engines{{},
                                      {},
                                      QStringLiteral(ZAFREL_COURSE_DIR "/zafrel-motorweb"),
                                      QStringLiteral(ZAFREL_COURSE_DIR "/ruffle"),
                                      {},
                                      QStringLiteral(ZAFREL_COURSE_DIR "/zafrel-motor")};
    std::unique_ptr<QWidget> window;
    if (menu) {
        window.reset(frmMain = new TfrmMain(nullptr, engines));
    } else {
        window = std::make_unique<QWidget>();
        window->setFixedSize(menuSize);
    }
    double startMs = 0;
    double restPss = 0;
    double afterMoviePss = -1;
    double duringMoviePss = -1;
    int duringMovieProcesses = 0;
    window->winId();
    ExposeWatch watch(window->windowHandle(), [&] {
        startMs = double(monotonicNs() - startedNs) / 1e6;
        QTimer::singleShot(restMs, [&] {
            restPss = bench::pssMiB({int(getpid())});
            if (!menu || !QFile::exists(QLatin1String(sampleMovie))) {
                QCoreApplication::quit();
                return;
            }
            {
                TfrmVideo player(window.get(), engines);
                QTimer::singleShot(moviePlayMs, &player, [&] {
                    const QList<int> tree = bench::processTree();
                    duringMoviePss = bench::pssMiB(tree);
                    duringMovieProcesses = int(tree.size());
                    player.close();
                });
                player.Reproducir(QStringLiteral("Prueba"), QLatin1String(sampleMovie), 774, 608);
            }
            QElapsedTimer gone;
            gone.start();
            while (bench::processTree().size() > 1 && gone.elapsed() < engineGoneTimeoutMs)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QCoreApplication::processEvents();
            afterMoviePss = bench::pssMiB(bench::processTree());
            QCoreApplication::quit();
        });
    });
    window->show();
    application->exec();
    std::printf("%.1f %.1f %.1f %.1f %d\n", startMs, restPss, duringMoviePss, afterMoviePss, duringMovieProcesses);
    return 0;
}

int runAll(int runs)
{
    std::printf("%-28s %18s %16s %26s %25s\n", "window", "start to shown ms", "PSS at rest MiB",
                "tree PSS playing MiB (n)", "tree PSS after movie MiB");
    for (const bool menu : {false, true}) {
        QList<double> start, rest, during, processes, after;
        for (int run = 0; run < runs; ++run) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            const QString started = QString::number(monotonicNs());
            child.start(QCoreApplication::applicationFilePath(),
                        {menu ? QStringLiteral("--menu") : QStringLiteral("--bare"), started});
            child.waitForFinished(60000);
            const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
            if (figures.size() != 5)
                continue;
            start << figures[0].toDouble();
            rest << figures[1].toDouble();
            during << figures[2].toDouble();
            after << figures[3].toDouble();
            processes << figures[4].toDouble();
        }
        if (start.isEmpty())
            return 1;
        const auto movieFigure = [menu](const QString &text) { return menu ? text : QStringLiteral("-"); };
        std::printf("%-28s %18.1f %16.1f %26s %25s\n", menu ? "menu (zafrel9demo's window)" : "bare QWidget 622 x 572",
                    bench::median(start), bench::median(rest),
                    qPrintable(movieFigure(
                        QStringLiteral("%1 (%2)").arg(bench::median(during), 0, 'f', 1).arg(bench::median(processes)))),
                    qPrintable(movieFigure(QString::number(bench::median(after), 'f', 1))));
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && (qstrcmp(argv[1], "--menu") == 0 || qstrcmp(argv[1], "--bare") == 0)) {
        const qint64 started = QByteArray(argv[2]).toLongLong();
        int count = 1;
        return runOnce(count, argv, qstrcmp(argv[1], "--menu") == 0, started);
    }
    QCoreApplication application(argc, argv);
    return runAll(argc > 1 ? QByteArray(argv[1]).toInt() : 5);
}
