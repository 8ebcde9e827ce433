// Prints how far the sound heard is from the picture seen, for our own engine and for ffplay on the
// same movie in the same run: a 320 x 240 15 fps H.263 + MP3 movie (ffmpeg's SWF muxer) that turns
// white when a 1 kHz tone starts. The tone's time is read from a PulseAudio pipe sink, the picture's
// from the X screen (one pixel polled every 2 ms). Positive: the tone comes after the white.
//
//   tests/support/run-with-window-manager.sh tests/support/run-with-sound-server.sh bench_avsync [runs]

#include "playback/movie.h"
#include "playback/moviefile.h"
#include "player/nativeengine.h"
#include "tests/support/pipesinkrecorder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>

namespace {

using Clock = testsupport::PipeSinkRecorder::Clock;
constexpr int audible = 2000;

QString makeMovie(const QString &folder)
{
    const QString path = folder + QStringLiteral("/sync.swf");
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-v",
                                            "error",
                                            "-y",
                                            "-f",
                                            "lavfi",
                                            "-i",
                                            "color=c=black:s=320x240:r=15:d=2",
                                            "-f",
                                            "lavfi",
                                            "-i",
                                            "color=c=white:s=320x240:r=15:d=3",
                                            "-f",
                                            "lavfi",
                                            "-i",
                                            "anullsrc=r=22050:cl=mono:d=2",
                                            "-f",
                                            "lavfi",
                                            "-i",
                                            "sine=f=1000:sample_rate=22050:d=3",
                                            "-filter_complex",
                                            "[0:v][1:v]concat=n=2:v=1:a=0[v];[2:a][3:a]concat=n=2:v=0:a=1[a]",
                                            "-map",
                                            "[v]",
                                            "-map",
                                            "[a]",
                                            "-c:v",
                                            "flv",
                                            "-c:a",
                                            "libmp3lame",
                                            "-ar",
                                            "22050",
                                            "-ac",
                                            "1",
                                            "-b:a",
                                            "48k",
                                            "-f",
                                            "swf",
                                            path});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0 ? path : QString();
}

// The child: the movie in our engine's view at the top left of the screen.
int play(const QString &moviePath)
{
    playback::LoadResult loaded = playback::loadMovieFile(moviePath);
    if (!loaded.movie)
        return 1;
    player::NativeView view(nullptr, loaded.movie);
    view.setWindowFlag(Qt::FramelessWindowHint);
    view.setGeometry(0, 0, 320, 240);
    view.show();
    view.setRunning(true);
    QTimer::singleShot(4500, qApp, &QCoreApplication::quit);
    return qApp->exec();
}

// Starts the player and polls the screen's pixel at (160, 120): the offset of the tone against the
// first white, in milliseconds.
std::optional<double> measure(const QString &program, const QStringList &arguments,
                              testsupport::PipeSinkRecorder &recorder)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const Clock::time_point started = Clock::now();
    QProcess player;
    player.start(program, arguments);
    if (!player.waitForStarted())
        return std::nullopt;
    std::optional<Clock::time_point> white;
    QElapsedTimer timeout;
    timeout.start();
    while (!white && timeout.elapsed() < 8000) {
        const QImage pixel = screen->grabWindow(0, 160, 120, 1, 1).toImage();
        if (!pixel.isNull() && qGray(pixel.pixel(0, 0)) > 200)
            white = Clock::now();
        QThread::msleep(2);
    }
    std::optional<Clock::time_point> tone;
    while (white && !tone && timeout.elapsed() < 10000) {
        tone = recorder.firstLoud(started, audible);
        QThread::msleep(20);
    }
    player.kill();
    player.waitForFinished();
    if (!white || !tone)
        return std::nullopt;
    return std::chrono::duration<double, std::milli>(*tone - *white).count();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    if (argc == 3 && QByteArrayView(argv[1]) == "--play")
        return play(QString::fromLocal8Bit(argv[2]));
    const QString fifo = qEnvironmentVariable("ZAFREL_SOUND_FIFO");
    if (fifo.isEmpty()) {
        std::fprintf(stderr, "run inside run-with-sound-server.sh (and a window manager)\n");
        return 1;
    }
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QTemporaryDir folder;
    const QString movie = makeMovie(folder.path());
    if (movie.isEmpty())
        return 1;
    QList<double> offsets[2];
    const char *names[2] = {"native", "ffplay"};
    for (int run = 0; run < runs; ++run) {
        for (int p = 0; p < 2; ++p) {
            testsupport::PipeSinkRecorder recorder(fifo);
            const std::optional<double> offset =
                p == 0 ? measure(QCoreApplication::applicationFilePath(), {"--play", movie}, recorder)
                       : measure(QStringLiteral("ffplay"),
                                 {"-v", "error", "-autoexit", "-noborder", "-left", "0", "-top", "0", movie}, recorder);
            std::printf("run %d %s: %s\n", run + 1, names[p],
                        offset ? qPrintable(QString::number(*offset, 'f', 1) + QStringLiteral(" ms")) : "no reading");
            if (offset)
                offsets[p].append(*offset);
        }
    }
    std::printf("tone heard after white seen (ms)     %10s %10s\n", "native", "ffplay");
    for (const auto &[label, pick] : {std::pair{"min", 0}, std::pair{"max", 1}}) {
        double value[2] = {0, 0};
        for (int p = 0; p < 2; ++p) {
            if (!offsets[p].isEmpty())
                value[p] = pick == 0 ? *std::min_element(offsets[p].begin(), offsets[p].end())
                                     : *std::max_element(offsets[p].begin(), offsets[p].end());
        }
        std::printf("%-36s %10.1f %10.1f\n", label, value[0], value[1]);
    }
    return 0;
}
