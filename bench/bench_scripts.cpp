// Prints, for a scripted recording (a preloader and a seek-bar player; by default the corpus's
// foobar__demo.swf) played in a 774 x 608 window: the CPU seconds per second of playback of the whole
// process tree with the native engine and with Ruffle on the same movie, and for the native engine the
// time from a click on the seek bar to the new frame drawn, next to the length of one frame.
// Ruffle plays a copy of the movie with one unused tag the native engine refuses.
//
//   bench_scripts [movie.swf [seek bar x y as fractions of the stage]]

#include "app/program.h"
#include "playback/movie.h"
#include "playback/player.h"
#include "player/enginefiles.h"
#include "player/nativeengine.h"
#include "player/tfrmvideo.h"
#include "swf/movie.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

// The web engine needs a few seconds before Ruffle plays.
constexpr int settleMs = 6000;
constexpr int playbackMs = 5000;

QList<QByteArray> statFields(int pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2).split(' ');
}

double treeCpuSeconds()
{
    QHash<int, QList<int>> children;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const int pid = entry.toInt(&isPid);
        const QList<QByteArray> fields = isPid ? statFields(pid) : QList<QByteArray>();
        if (fields.size() > 1)
            children[fields.at(1).toInt()].append(pid);
    }
    QList<int> tree{int(getpid())};
    for (qsizetype i = 0; i < tree.size(); ++i)
        tree += children.value(tree.at(i));
    const double ticks = double(sysconf(_SC_CLK_TCK));
    double seconds = 0;
    for (const int pid : tree) {
        const QList<QByteArray> fields = statFields(pid);
        if (fields.size() > 12)
            seconds += (fields.at(11).toDouble() + fields.at(12).toDouble()) / ticks;
    }
    return seconds;
}

// The same movie with an unplaced video stream: Ruffle ignores it, the native engine refuses it.
QByteArray forRuffle(const QByteArray &original)
{
    const auto movie = swf::parseMovie(original);
    if (!movie || movie->tags.empty())
        return {};
    QByteArray file = movie->data.left(movie->tags.front().offset);
    file[0] = 'F';
    // DefineVideoStream, 10 bytes: id 65000, one frame of 1 x 1, Sorenson H.263.
    const QByteArray video("\x0a\x0f\xe8\xfd\x01\x00\x01\x00\x01\x00\x00\x02", 12);
    file += video;
    for (const swf::Tag &tag : movie->tags)
        file += movie->data.mid(tag.offset, tag.bodyOffset() - tag.offset + tag.body.size());
    const quint32 length = quint32(file.size());
    for (int i = 0; i < 4; ++i)
        file[4 + i] = char((length >> (8 * i)) & 0xFF);
    return file;
}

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

int runOnce(int argc, char **argv, const QString &movie, QPointF seekBar)
{
    const auto application = prepareApplication(argc, argv);
    player::setEngineFolder(QStringLiteral(ZAFREL_COURSE_DIR "/ruffle"));
    TfrmVideo window(nullptr);
    double cpuAtStart = 0;
    double cpuPerSecond = 0;
    double clickMs = -1;
    int frameBefore = 0;
    int frameAfter = 0;
    double frameMs = 0;
    QElapsedTimer clock;
    QTimer::singleShot(settleMs, &window, [&] {
        cpuAtStart = treeCpuSeconds();
        clock.start();
    });
    QTimer::singleShot(settleMs + playbackMs, &window, [&] {
        cpuPerSecond = (treeCpuSeconds() - cpuAtStart) / (double(clock.nsecsElapsed()) / 1e9);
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

QList<QByteArray> runChild(const QString &movie, QPointF seekBar)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--run"), movie, QString::number(seekBar.x()), QString::number(seekBar.y())});
    if (!child.waitForFinished(120000) || child.exitCode() != 0)
        return {};
    return child.readAllStandardOutput().trimmed().split('\n').last().split(' ');
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 5 && QByteArrayView(argv[1]) == "--run")
        return runOnce(1, argv, QString::fromLocal8Bit(argv[2]), QPointF(atof(argv[3]), atof(argv[4])));
    QCoreApplication application(argc, argv);
    const QString movie =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(ZAFREL_CORPUS_DIR "/foobar__demo.swf");
    const QPointF seekBar = argc > 3 ? QPointF(atof(argv[2]), atof(argv[3])) : QPointF(0.5, 0.985);
    QFile file(movie);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "no movie at %s\n", qPrintable(movie));
        return 1;
    }
    QTemporaryDir folder;
    const QString ruffleCopy = folder.filePath(QStringLiteral("ruffle.swf"));
    QFile copy(ruffleCopy);
    if (!copy.open(QIODevice::WriteOnly) || copy.write(forRuffle(file.readAll())) <= 0) {
        std::fprintf(stderr, "cannot write the copy for Ruffle\n");
        return 1;
    }
    copy.close();
    const QList<QByteArray> native = runChild(movie, seekBar);
    const QList<QByteArray> ruffle = runChild(ruffleCopy, seekBar);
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
