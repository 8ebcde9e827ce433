// Prints, for a scripted recording (a preloader and a seek-bar player; by default the corpus's
// foobar__demo.swf) played in a 774 x 608 window: the CPU seconds per second of playback of the whole
// process tree with the native engine and with Ruffle on the same movie, and for the native engine the
// time from a click on the seek bar to the new frame drawn, next to the length of one frame.
//
//   bench_scripts [movie.swf [seek bar x y as fractions of the stage]]
//
// Ruffle's engine process shows its picture only on a display: run it inside
// tests/support/run-with-window-manager.sh for Ruffle's figure.

#include "base/application.h"
#include "bench/askforruffle.h"
#include "bench/processtree.h"
#include "bench/runself.h"
#include "playback/movie.h"
#include "playback/player.h"
#include "player/native/nativeview.h"
#include "player/tfrmvideo.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTimer>

#include <cstdio>

namespace {

// The web engine needs a few seconds before Ruffle plays.
constexpr int settleMs = 6000;
constexpr int playbackMs = 5000;

void click(QWidget *view, QPointF at)
{
    QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &move);
    QMouseEvent press(QEvent::MouseButtonPress, at, view->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(view, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, view->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(view, &release);
}

int runOnce(int argc, char **argv, const QString &engine, const QString &movie, QPointF seekBar)
{
    const auto application = prepareApplication(argc, argv);
    TfrmVideo window(nullptr, engine == u"ruffle" ? bench::ruffleOutright() : bench::ourEngineHere());
    double cpuAtStart = 0;
    double cpuPerSecond = 0;
    double clickMs = -1;
    int frameBefore = 0;
    int frameAfter = 0;
    double frameMs = 0;
    QElapsedTimer clock;
    QTimer::singleShot(settleMs, &window, [&] {
        cpuAtStart = bench::treeCpuSeconds();
        clock.start();
    });
    QTimer::singleShot(settleMs + playbackMs, &window, [&] {
        cpuPerSecond = (bench::treeCpuSeconds() - cpuAtStart) / (double(clock.nsecsElapsed()) / 1e9);
        if (auto *view = window.findChild<player::NativeView *>()) {
            frameMs = 1000 / view->moviePlayer().movie().frameRate();
            frameBefore = view->moviePlayer().currentFrame();
            QElapsedTimer input;
            input.start();
            const QRectF stage = view->moviePlayer().movie().stageRect();
            const QPointF onStage(stage.left() + stage.width() * seekBar.x(),
                                  stage.top() + stage.height() * seekBar.y());
            click(view, playback::stageToImage(stage, view->size()).map(onStage));
            // The click draws the new frame before it returns; the repaint follows at once.
            view->repaint();
            clickMs = double(input.nsecsElapsed()) / 1e6;
            frameAfter = view->moviePlayer().currentFrame();
        }
        window.close();
    });
    window.Reproducir(QStringLiteral("Prueba de rendimiento"), movie, 774, 608);
    std::printf("%.3f %.2f %d %d %.1f\n", cpuPerSecond, clickMs, frameBefore, frameAfter, frameMs);
    return 0;
}

QList<QByteArray> runChild(const QString &engine, const QString &movie, QPointF seekBar)
{
    return bench::runSelf(
        {QStringLiteral("--run"), engine, movie, QString::number(seekBar.x()), QString::number(seekBar.y())});
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 6 && QByteArrayView(argv[1]) == "--run")
        return runOnce(1, argv, QString::fromLatin1(argv[2]), QString::fromLocal8Bit(argv[3]),
                       QPointF(atof(argv[4]), atof(argv[5])));
    QCoreApplication application(argc, argv);
    const QString movie =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(ZAFREL_CORPUS_DIR "/foobar__demo.swf");
    const QPointF seekBar = argc > 3 ? QPointF(atof(argv[2]), atof(argv[3])) : QPointF(0.5, 0.985);
    if (!QFileInfo(movie).isReadable()) {
        std::fprintf(stderr, "no movie at %s\n", qPrintable(movie));
        return 1;
    }
    const QList<QByteArray> native = runChild(QStringLiteral("native"), movie, seekBar);
    const QList<QByteArray> ruffle = runChild(QStringLiteral("ruffle"), movie, seekBar);
    if (native.size() < 5 || ruffle.size() < 5) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }
    std::printf("movie %s; window 774x608; %d s of playback after %d s; platform %s\n",
                qPrintable(QFileInfo(movie).fileName()), playbackMs / 1000, settleMs / 1000,
                qgetenv("QT_QPA_PLATFORM").constData());
    std::printf("process-tree CPU per second of playback:  native %.3f s/s   Ruffle %.3f s/s\n",
                native.at(0).toDouble(), ruffle.at(0).toDouble());
    if (native.at(1).toDouble() < 0) {
        std::printf("the native engine did not play the movie\n");
        return 1;
    }
    std::printf("click on the seek bar to the new frame drawn: %.2f ms (one frame is %.1f ms); frame %s -> %s\n",
                native.at(1).toDouble(), native.at(4).toDouble(), native.at(2).constData(), native.at(3).constData());
    return 0;
}
