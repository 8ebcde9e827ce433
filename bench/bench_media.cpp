// Prints the CPU cost of decoding one second of a movie of the kind the sample content is made of
// (768 x 576, 15 fps Sorenson H.263 with deblocking asked, MP3 22050 Hz mono at 48 kbit/s), made here
// with ffmpeg: video through zafrel_media (decode, deblocking, conversion to the premultiplied
// picture), and without deblocking; audio to 44.1 kHz stereo; and, in the same run, ffmpeg decoding
// the same file single-threaded. Figures are CPU seconds per second of movie, medians of the runs.
//
//   bench_media [runs]        (default 5)

#include "bench/processtree.h"
#include "media/audiodecoder.h"
#include "media/videodecoder.h"
#include "tests/support/ffmpegfixture.h"
#include "tests/support/swftags.h"

#include <QCoreApplication>
#include <QProcess>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

namespace {

constexpr int movieSeconds = 20;
constexpr int defineVideoStream = 60;
constexpr int videoFrame = 61;
constexpr int soundStreamHead2 = 45;
constexpr int soundStreamBlock = 19;

// A still card with a strip sliding along its bottom, and a tone that swells and fades like speech.
const QStringList movieArguments = {
    "-f",
    "lavfi",
    "-i",
    "testsrc=s=768x576:r=15:d=1",
    "-f",
    "lavfi",
    "-i",
    "color=c=0x3366CC:s=768x12:r=15",
    "-f",
    "lavfi",
    "-i",
    "sine=frequency=220:sample_rate=22050",
    "-filter_complex",
    "[0:v]trim=end_frame=1,loop=loop=-1:size=1,fps=15[card];"
    "[card][1:v]overlay=x='768*t/20-768':y=540,format=yuv420p[v];"
    "[2:a]volume='0.5+0.5*sin(2*PI*t)':eval=frame[a]",
    "-map",
    "[v]",
    "-map",
    "[a]",
    "-t",
    QString::number(movieSeconds),
    "-c:v",
    "flv",
    "-q:v",
    "4",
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
};

// Counts CPU time of all this process's threads, not elapsed time, and leaves out child processes;
// ffmpeg's row therefore needs a counter of its own.
double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The movie taken apart in advance, so that the timed loops decode and do not parse tags.
struct Movie
{
    media::VideoFormat video;
    QList<QByteArray> frames;
    media::AudioFormat audio;
    QList<QByteArray> blocks;
};

// Walks the tags once and gives nothing unless both a video definition and a usable sound format
// turn up; a file without frames would still pass.
std::optional<Movie> readMovie(const QByteArray &file)
{
    const auto tags = testsupport::SwfTags::read(file);
    if (!tags)
        return std::nullopt;
    Movie movie;
    bool haveVideo = false;
    bool haveAudio = false;
    for (const auto &tag : tags->tags) {
        if (tag.code == defineVideoStream && tag.body.size() >= 10) {
            const auto field = [&](int at) { return int(qFromLittleEndian<quint16>(tag.body.constData() + at)); };
            // Byte 9 is the codec, bytes 4 to 7 hold width and height, and the deblocking mode
            // sits in bits 1 to 3 of byte 8: 0x03 gives (3 >> 1) & 7 = 1.
            movie.video =
                media::VideoFormat::fromSwf(quint8(tag.body[9]), field(4), field(6), (quint8(tag.body[8]) >> 1) & 7);
            haveVideo = true;
        } else if (tag.code == videoFrame && tag.body.size() > 4) {
            // The stream id and frame number, two bytes each, come first; only the picture data
            // after them is kept for the decoder.
            movie.frames.append(tag.body.sliced(4));
        } else if (tag.code == soundStreamHead2 && tag.body.size() >= 2) {
            // Byte 1 describes the stream itself, byte 0 only the playback advised. 0x2A splits
            // into codec 2, rate index 2, the 16-bit flag set and the stereo flag clear, which is
            // 22050 Hz mono MP3.
            const quint8 flags = quint8(tag.body[1]);
            if (const auto format = media::AudioFormat::fromSwf(flags >> 4, (flags >> 2) & 3, flags & 2, flags & 1)) {
                movie.audio = *format;
                haveAudio = true;
            }
        } else if (tag.code == soundStreamBlock) {
            movie.blocks.append(tag.body);
        }
    }
    if (!haveVideo || !haveAudio)
        return std::nullopt;
    return movie;
}

double decodeVideo(const Movie &movie, media::VideoDeblocking deblocking)
{
    // A copy, so that the mode asked for here replaces the movie's own without touching the other
    // rows.
    media::VideoFormat format = movie.video;
    format.deblocking = deblocking;
    const double start = processCpuSeconds();
    const auto decoder = media::VideoDecoder::create(format);
    for (const QByteArray &frame : movie.frames) {
        if (decoder->decode(frame) != media::VideoDecoder::Result::NewPicture)
            std::fprintf(stderr, "a frame did not decode\n");
    }
    return processCpuSeconds() - start;
}

double decodeAudio(const Movie &movie)
{
    const double start = processCpuSeconds();
    const auto decoder = media::AudioDecoder::create(movie.audio);
    qint64 frames = 0;
    for (const QByteArray &block : movie.blocks)
        frames += decoder->decode(block, media::SoundSource::StreamBlock).frameCount();
    // Allows one second of sound to be missing: for the 20 s movie at 44100 Hz, fewer than 19 x
    // 44100 = 837900 frames draws a warning.
    if (frames < qint64(movieSeconds - 1) * media::AudioDecoder::outputRate)
        std::fprintf(stderr, "only %lld frames of sound\n", static_cast<long long>(frames));
    return processCpuSeconds() - start;
}

double ffmpegDecode(const QString &program, const QString &moviePath)
{
    // The difference leaves out children that ran earlier, such as the ffmpeg that made the movie.
    // A child's time is counted once it has been waited for, so the second reading has to follow
    // waitForFinished.
    const double start = bench::childrenCpuSeconds();
    QProcess ffmpeg;
    ffmpeg.start(program, {"-nostdin", "-hide_banner", "-loglevel", "error", "-threads", "1", "-i", moviePath, "-f",
                           "null", "-"});
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0)
        std::fprintf(stderr, "ffmpeg failed: %s\n", ffmpeg.readAllStandardError().constData());
    return bench::childrenCpuSeconds() - start;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    // Text that is not a number becomes 0 and then 1, so there is at least one figure for the
    // median.
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;
    testsupport::FfmpegFixture fixture;
    if (!fixture.available()) {
        std::fprintf(stderr, "bench_media: ffmpeg is not installed\n");
        return 1;
    }
    const QByteArray file = fixture.make("movie.swf", movieArguments);
    const auto movie = readMovie(file);
    if (!movie) {
        std::fprintf(stderr, "bench_media: could not make the movie: %s\n", qPrintable(fixture.lastError()));
        return 1;
    }

    struct Row
    {
        const char *what;
        std::function<double()> measure;
        QList<double> costs;
    };
    // The order matters: the total at the end leaves out rows 1 and 3 by index. The lambdas refer
    // to movie and fixture, which outlive them in main.
    std::vector<Row> rows = {
        {"zafrel_media video: decode, deblock, to ARGB32",
         [&] { return decodeVideo(*movie, media::VideoDeblocking::PerPicture); },
         {}},
        {"zafrel_media video without deblocking", [&] { return decodeVideo(*movie, media::VideoDeblocking::Off); }, {}},
        {"zafrel_media audio: MP3 to 44.1 kHz stereo", [&] { return decodeAudio(*movie); }, {}},
        {"ffmpeg -threads 1 -i MOVIE -f null -",
         [&] { return ffmpegDecode(fixture.program(), fixture.path("movie.swf")); },
         {}},
    };
    // Each round measures every row once, so a slow spell of the machine falls on all rows and not
    // on one.
    for (int run = 0; run < runs; ++run) {
        for (Row &row : rows)
            row.costs.append(row.measure() / movieSeconds);
    }

    std::printf("movie: %d x %d, %lld video frames, %lld MP3 blocks at %d Hz, %d s, %lld bytes; %d runs\n",
                movie->video.width, movie->video.height, static_cast<long long>(movie->frames.size()),
                static_cast<long long>(movie->blocks.size()), movie->audio.sampleRate, movieSeconds,
                static_cast<long long>(file.size()), runs);
    std::printf("%-50s %s\n", "", "CPU seconds per second of movie (median)");
    double ours = 0;
    for (const Row &row : rows) {
        std::printf("%-50s %.4f\n", row.what, bench::median(row.costs));
        // Comparing the pointers picks out the rows themselves: rows 0 and 2 are added, so 0.0300
        // for video and 0.0050 for audio give 0.0350. It is a sum of medians, not the median of
        // the sums.
        if (row.what != rows[1].what && row.what != rows[3].what)
            ours += bench::median(row.costs);
    }
    std::printf("%-50s %.4f\n", "zafrel_media video + audio", ours);
    return 0;
}
