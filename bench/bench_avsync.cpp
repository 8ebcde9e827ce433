// Prints how far the sound heard is from the picture seen, for our own engine in this process and in
// its own process as the launcher runs it, for Ruffle in the engine process as the launcher runs it,
// and for ffplay on the same movie in the same run: a
// 320 x 240 15 fps H.263 + MP3 movie (ffmpeg's SWF muxer), red for two seconds, that turns white when
// a 1 kHz tone starts. The tone's time is read from a PulseAudio pipe sink, the picture's from the X
// screen (one pixel polled every 2 ms). Positive: the tone comes after the white.
//
//   tests/support/run-with-window-manager.sh tests/support/run-with-sound-server.sh bench_avsync [runs]

#include "bench/askforruffle.h"
#include "playback/movie.h"
#include "playback/moviefile.h"
#include "player/controldata.h"
#include "player/defaultengine.h"
#include "player/native/nativeview.h"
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
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <optional>

#include <csignal>
#include <unistd.h>

namespace {

using Clock = testsupport::PipeSinkRecorder::Clock;
constexpr int audible = 2000;
constexpr QRect movieArea{0, 0, 320, 240};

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
                                            "color=c=red:s=320x240:r=15:d=2",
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
int playNatively(const QString &moviePath)
{
    playback::LoadResult loaded = playback::loadMovieFile(moviePath);
    if (!loaded.movie)
        return 1;
    player::NativeView view(nullptr, loaded.movie);
    view.setWindowFlag(Qt::FramelessWindowHint);
    view.setGeometry(movieArea);
    view.show();
    view.setRunning(true);
    QTimer::singleShot(4500, qApp, &QCoreApplication::quit);
    return qApp->exec();
}

// The child: the movie in the engine the setup makes, in a window at the top left, given its
// commands in the player window's order: settings, halt, movie, then play as the window shows.
int playInWindow(const QString &moviePath, const player::EngineSetup &setup)
{
    QWidget window(nullptr, Qt::FramelessWindowHint);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    const std::unique_ptr<player::PlayerEngine> engine = player::createEngine(&window, setup);
    layout->addWidget(engine->widget());
    window.setGeometry(movieArea);
    engine->takeSettings(player::settingsFrom(player::parseControlData(player::storedControlData())));
    engine->halt();
    engine->setMovie(moviePath);
    window.show();
    engine->play();
    QTimer::singleShot(15000, qApp, &QCoreApplication::quit);
    return qApp->exec();
}

// Starts the player and polls the screen's pixel at (160, 120): the offset of the tone against the
// first white after the movie's red that stays white, in milliseconds: the white of a window that
// shows no movie yet, or flashes as the window is set up, is not the movie's.
std::optional<double> measure(const QString &program, const QStringList &arguments,
                              testsupport::PipeSinkRecorder &recorder)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const Clock::time_point started = Clock::now();
    QProcess player;
    // In a process group of its own, so that the engine process and its helpers end with it.
    player.setChildProcessModifier([] { ::setpgid(0, 0); });
    player.start(program, arguments);
    if (!player.waitForStarted())
        return std::nullopt;
    constexpr auto staysWhite = std::chrono::milliseconds(200);
    std::optional<Clock::time_point> white;
    std::optional<Clock::time_point> firstWhite;
    bool red = false;
    QElapsedTimer timeout;
    timeout.start();
    while (!white && timeout.elapsed() < 12000) {
        const QImage pixel = screen->grabWindow(0, 160, 120, 1, 1).toImage();
        if (!pixel.isNull()) {
            const QRgb colour = pixel.pixel(0, 0);
            const Clock::time_point now = Clock::now();
            if (qRed(colour) > 200 && qGreen(colour) < 60 && qBlue(colour) < 60)
                red = true;
            if (!red || std::min({qRed(colour), qGreen(colour), qBlue(colour)}) < 245)
                firstWhite.reset();
            else if (!firstWhite)
                firstWhite = now;
            else if (now - *firstWhite >= staysWhite)
                white = firstWhite;
        }
        QThread::msleep(2);
    }
    std::optional<Clock::time_point> tone;
    while (white && !tone && timeout.elapsed() < 14000) {
        tone = recorder.firstLoud(started, audible);
        QThread::msleep(20);
    }
    ::kill(-pid_t(player.processId()), SIGKILL);
    player.waitForFinished();
    // The next player's first white must not be this one's window, still on the screen.
    QElapsedTimer gone;
    gone.start();
    while (gone.elapsed() < 5000) {
        const QImage pixel = screen->grabWindow(0, 160, 120, 1, 1).toImage();
        if (!pixel.isNull() && qGray(pixel.pixel(0, 0)) < 40)
            break;
        QThread::msleep(20);
    }
    if (!white || !tone)
        return std::nullopt;
    return std::chrono::duration<double, std::milli>(*tone - *white).count();
}

struct Player
{
    const char *name;
    // The child's option, or none for ffplay.
    const char *childOption;
};

// clang-format off
constexpr Player players[] = {
    {"native", "--play"},
    {"process", "--play-process"},
    {"ruffle", "--play-ruffle"},
    {"ffplay", nullptr},
};
// clang-format on

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    if (argc == 3 && QByteArrayView(argv[1]) == "--play")
        return playNatively(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && QByteArrayView(argv[1]) == "--play-process")
        return playInWindow(QString::fromLocal8Bit(argv[2]), bench::ourEngineProcess());
    if (argc == 3 && QByteArrayView(argv[1]) == "--play-ruffle")
        return playInWindow(QString::fromLocal8Bit(argv[2]), bench::ruffleOutright());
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
    constexpr size_t playerCount = std::size(players);
    QList<double> offsets[playerCount];
    for (int run = 0; run < runs; ++run) {
        for (size_t p = 0; p < playerCount; ++p) {
            testsupport::PipeSinkRecorder recorder(fifo);
            const std::optional<double> offset =
                players[p].childOption
                    ? measure(QCoreApplication::applicationFilePath(), {QLatin1String(players[p].childOption), movie},
                              recorder)
                    : measure(QStringLiteral("ffplay"),
                              {"-v", "error", "-autoexit", "-noborder", "-left", "0", "-top", "0", movie}, recorder);
            std::printf("run %d %s: %s\n", run + 1, players[p].name,
                        offset ? qPrintable(QString::number(*offset, 'f', 1) + QStringLiteral(" ms")) : "no reading");
            if (offset)
                offsets[p].append(*offset);
        }
    }
    std::printf("%-36s", "tone heard after white seen (ms)");
    for (const Player &player : players)
        std::printf(" %10s", player.name);
    std::printf("\n");
    for (const auto &[label, pick] : {std::pair{"min", 0}, std::pair{"median", 1}, std::pair{"max", 2}}) {
        std::printf("%-36s", label);
        for (QList<double> &values : offsets) {
            std::sort(values.begin(), values.end());
            const double value = values.isEmpty() ? 0
                                 : pick == 0      ? values.first()
                                 : pick == 1      ? values.at(values.size() / 2)
                                                  : values.last();
            std::printf(" %10.1f", value);
        }
        std::printf("\n");
    }
    return 0;
}
