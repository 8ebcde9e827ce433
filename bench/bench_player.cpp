// Prints, for a 768 x 576 15 fps movie with H.263 video and MP3 sound of the sample content's kind
// (made here, or the movie given) played in a 774 x 608 window (a given movie in one as much larger
// than itself), by our own engine and by Ruffle side by side: the time from Reproducir to the first
// painted movie frame, the CPU seconds per second of playback of the whole process tree (the
// program and the web engine's processes), the peak PSS of that tree and how much of it came with
// the movie; and the CPU that `ffmpeg -threads 1` needs to decode the same file, per second of
// movie. Each run is a fresh process; the figures are the medians of the runs. Playback is measured
// for 8 s, or up to a second before the end of a shorter movie.
//
//   bench_player [runs [MOVIE]]        (default 5; the offscreen platform unless QT_QPA_PLATFORM is set)
//
// The movie made here lasts 12 s. A sample lesson (build/curso/Calendarios.swf, 4.5 s) is measured
// for 3.5 s; ffmpeg's figure for it holds more of ffmpeg's own start, spread over fewer seconds.
//
// Run it inside tests/support/run-with-sound-server.sh to include the sound output. Ruffle's engine
// process shows its picture only on a display: run it inside tests/support/run-with-window-manager.sh
// too for Ruffle's column.

#include "base/application.h"
#include "bench/askforruffle.h"
#include "bench/processtree.h"
#include "bench/runself.h"
#include "player/tfrmvideo.h"
#include "swf/movie.h"
#include "tests/player/playerharness.h"
#include "tests/support/ffmpegfixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int generatedSeconds = 12;
// The player windows of the course are their movie's size and this much more: 774 x 608 for 768 x 576.
constexpr QSize windowChrome{6, 32};
// The seconds of playback measured, within the movie: less for a movie given that ends sooner.
constexpr int longestPlaybackMs = 8000;
constexpr int pollMs = 10;
// Reading the memory of a process tree costs CPU of its own (it walks /proc and the page tables):
// the CPU this thread spends on it is taken off the playback's.
constexpr int memorySampleMs = 1000;

struct MovieFile
{
    QString path;
    QSize size;
    double seconds = 0;
};

MovieFile readMovieFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const swf::Result<swf::Movie> movie = swf::parseMovie(file.readAll());
    if (!movie || movie->header.frameRate() <= 0)
        return {};
    const swf::Rect &stage = movie->header.stage;
    return {path, QSize(stage.width() / 20, stage.height() / 20), movie->frameCount() / movie->header.frameRate()};
}

struct Figures
{
    double creationMs = 0;
    double firstFrameMs = 0;
    double cpuPerSecond = 0;
    double peakPssMiB = 0;
    double addedPssMiB = 0; // the peak above the process before the movie was asked for
};

constexpr int figureCount = 5;

int playbackMs(const MovieFile &movie) { return std::clamp(int(movie.seconds * 1000) - 1000, 1000, longestPlaybackMs); }

Figures measureOnce(const MovieFile &movie, const player::EngineSetup &engines)
{
    const QSize windowSize = movie.size + windowChrome;
    Figures figures;
    QElapsedTimer clock;
    clock.start();
    TfrmVideo window(nullptr, engines);
    figures.creationMs = double(clock.nsecsElapsed()) / 1e6;

    const double pssBefore = bench::treePssMiB();
    QElapsedTimer playback;
    double cpuAtFirstFrame = 0;
    double measuringAtFirstFrame = 0;
    bench::MemorySampler memorySampler;
    const auto sampleMemory = [&] { memorySampler.sample(); };
    QTimer memory;
    QObject::connect(&memory, &QTimer::timeout, &window, sampleMemory);
    // Polls for the first frame, then stays out of the way until the playback time is over.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &window, [&] {
        if (!window.isVisible() || !harness::showsPattern(harness::grabPlayer(window)))
            return;
        poll.stop();
        figures.firstFrameMs = double(clock.nsecsElapsed()) / 1e6;
        sampleMemory();
        memory.start(memorySampleMs);
        cpuAtFirstFrame = bench::treeCpuSeconds();
        measuringAtFirstFrame = memorySampler.cpuSeconds();
        playback.start();
        QTimer::singleShot(playbackMs(movie), &window, [&] {
            const double measuring = memorySampler.cpuSeconds() - measuringAtFirstFrame;
            figures.cpuPerSecond =
                (bench::treeCpuSeconds() - cpuAtFirstFrame - measuring) / (double(playback.nsecsElapsed()) / 1e9);
            sampleMemory();
            window.close();
        });
    });
    poll.start(pollMs);
    clock.start();
    window.Reproducir(QStringLiteral("Prueba de rendimiento"), movie.path, windowSize.width(), windowSize.height());
    figures.peakPssMiB = memorySampler.peakMiB();
    figures.addedPssMiB = figures.peakPssMiB - pssBefore;
    return figures;
}

int runOnce(int argc, char **argv, const QString &engine, const QString &movie)
{
    const auto application = prepareApplication(argc, argv);
    const Figures f = measureOnce(readMovieFile(movie),
                                  engine == QLatin1String("ruffle") ? bench::ruffleOutright() : bench::ourEngineHere());
    std::printf("%.1f %.1f %.3f %.1f %.1f\n", f.creationMs, f.firstFrameMs, f.cpuPerSecond, f.peakPssMiB,
                f.addedPssMiB);
    return 0;
}

// CPU seconds per second of movie that FFmpeg needs to decode the file on one thread.
double ffmpegCpuPerSecond(const QString &movie, double seconds)
{
    const double before = bench::childrenCpuSeconds();
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-threads", "1", "-i", movie, "-f", "null", "-"});
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0)
        return -1;
    return (bench::childrenCpuSeconds() - before) / seconds;
}

// A movie of the sample content's kind, longer than its lessons so that the seconds measured are all
// playback: a still card, a progress strip growing along its foot, a tone for the narration.
QString makeRecording(testsupport::FfmpegFixture &ffmpeg)
{
    const QString seconds = QString::number(generatedSeconds);
    const QString name = QStringLiteral("recording.swf");
    const QString strip = QStringLiteral("[0]trim=end_frame=1,loop=loop=-1:size=1,setpts=N/15/TB[card];"
                                         "[card][1]overlay=x='40-688+688*t/%1':y=500[v]")
                              .arg(seconds);
    const auto words = [](const char *text) { return QString::fromLatin1(text).split(QLatin1Char(' ')); };
    const QStringList arguments = words("-f lavfi -i testsrc=s=768x576:r=15 -f lavfi -i color=c=0xf2a93b:s=688x14:r=15 "
                                        "-f lavfi -i sine=frequency=440:sample_rate=22050 -filter_complex") +
                                  QStringList{strip} + words("-map [v] -map 2:a -t") + QStringList{seconds} +
                                  words("-c:v flv -c:a libmp3lame -ar 22050 -f swf");
    return ffmpeg.make(name, arguments).isEmpty() ? QString() : ffmpeg.path(name);
}

int runAll(int runs, const QString &given)
{
    testsupport::FfmpegFixture ffmpeg;
    const MovieFile bench = readMovieFile(given.isEmpty() ? makeRecording(ffmpeg) : given);
    const QString &movie = bench.path;
    if (movie.isEmpty()) {
        std::fprintf(stderr, "no movie to play: %s\n", given.isEmpty() ? "ffmpeg could not make one" : "unreadable");
        return 1;
    }
    const QStringList engines{QStringLiteral("native"), QStringLiteral("ruffle")};
    QList<double> columns[2][figureCount];
    QList<double> ffmpegCpu;
    for (int run = 0; run < runs; ++run) {
        ffmpegCpu.append(ffmpegCpuPerSecond(movie, bench.seconds));
        for (int e = 0; e < 2; ++e) {
            const QList<QByteArray> values = bench::runSelf({QStringLiteral("--run"), engines[e], movie});
            if (values.isEmpty()) {
                std::fprintf(stderr, "run %d (%s) failed\n", run + 1, qPrintable(engines[e]));
                return 1;
            }
            std::printf("run %d %s: %s\n", run + 1, qPrintable(engines[e]), values.join(' ').constData());
            for (int i = 0; i < figureCount && i < values.size(); ++i)
                columns[e][i].append(values.at(i).toDouble());
        }
    }
    std::printf("movie %s, %dx%d, %.1f s; window %dx%d; %d runs; platform %s\n",
                qPrintable(QFileInfo(movie).fileName()), bench.size.width(), bench.size.height(), bench.seconds,
                (bench.size + windowChrome).width(), (bench.size + windowChrome).height(), runs,
                qgetenv("QT_QPA_PLATFORM").constData());
    std::printf("sound output: %s\n",
                qEnvironmentVariableIsSet("PULSE_SERVER") ? "the test's PulseAudio server" : "the desktop's, if any");
    std::printf("%-48s %10s %10s\n", "(medians)", "native", "Ruffle");
    const char *labels[figureCount] = {"window creation (ms)", "Reproducir to first painted movie frame (ms)",
                                       "process-tree CPU per second of playback (s/s)",
                                       "peak PSS of the player's processes (MiB)", "PSS added by the movie (MiB)"};
    for (int i = 0; i < figureCount; ++i)
        std::printf("%-48s %10.3f %10.3f\n", labels[i], bench::median(columns[0][i]), bench::median(columns[1][i]));
    std::printf("%-48s %10.3f\n", "ffmpeg -threads 1 decoding, CPU per second (s/s)", bench::median(ffmpegCpu));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 4 && QByteArrayView(argv[1]) == "--run")
        return runOnce(1, argv, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    QCoreApplication application(argc, argv);
    return runAll(argc > 1 ? std::max(1, atoi(argv[1])) : 5, argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString());
}
