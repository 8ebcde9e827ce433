/*
 * Tests the video decoder by encoding small clips with ffmpeg, or taking movies from a corpus, and
 * comparing the decoded pictures with known colours, recorded figures or a second decoding.
 * Helpers pull raw frames out of SWF tags or FLV packets, and a test feeds them in stream order to
 * one decoder, since later frames build on earlier ones. The comparison helpers then measure the
 * result against raw BGRA bytes or another QImage. The last tests call the functions that find
 * changed blocks directly, on hand-made pictures. Tests that need ffmpeg or a corpus movie skip
 * themselves when it is absent.
 */
#include "media/deblockfilter.h"
#include "media/ffmpeg.h"
#include "media/h263header.h"
#include "media/picturechanges.h"
#include "media/videodecoder.h"
#include "media/yuvconversion.h"
#include "tests/support/ffmpegfixture.h"
#include "tests/support/swftags.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QtEndian>

#include <cstdlib>

using media::VideoCodec;
using media::VideoDecoder;
using media::VideoFormat;

namespace {

// SWF tag codes: the first declares a stream's size and codec, the second carries one coded frame
// for it.
constexpr int defineVideoStream = 60;
constexpr int videoFrame = 61;

// One declared stream with its frames in tag order, which is the order a decoder has to receive
// them in.
struct VideoStream
{
    int id = 0;
    VideoFormat format;
    QList<QByteArray> frames; // VideoFrame bodies after StreamID and FrameNum
};

// Collects streams and frames in one pass, so a frame counts only if its stream was declared by an
// earlier tag. Frames for an unknown id are dropped, and tags too short for their fixed fields are
// ignored. The result keeps the order of declaration, so tests index streams by position and not
// by id.
QList<VideoStream> videoStreams(const testsupport::SwfTags &tags)
{
    QList<VideoStream> streams;
    for (const auto &tag : tags.tags) {
        // The fixed part is ten bytes: id, frame count, width and height as 16-bit little-endian
        // numbers, then a flags byte and a codec byte. The frame count at offset 2 is not read.
        if (tag.code == defineVideoStream && tag.body.size() >= 10) {
            const auto field = [&](int at) { return int(qFromLittleEndian<quint16>(tag.body.constData() + at)); };
            VideoStream stream;
            stream.id = field(0);
            // Deblocking is the three bits above the lowest bit of the flags byte: 0x05 shifted
            // right by one and masked with 7 gives 2. The casts to quint8 keep a byte of 0x80 or
            // more from turning negative.
            stream.format =
                VideoFormat::fromSwf(quint8(tag.body[9]), field(4), field(6), (quint8(tag.body[8]) >> 1) & 7);
            streams.append(stream);
        } else if (tag.code == videoFrame && tag.body.size() >= 4) {
            // The body starts with the stream id and the frame number, two bytes each. Only the id
            // is used, and sliced(4) leaves the codec data.
            const int id = qFromLittleEndian<quint16>(tag.body.constData());
            for (auto &stream : streams) {
                if (stream.id == id)
                    stream.frames.append(tag.body.sliced(4));
            }
        }
    }
    return streams;
}

// FLV keeps a frame type and codec byte in front of every video packet. A movie keeps it for
// Screen Video and drops it for H.263.
struct FlvVideo
{
    QList<QByteArray> frames;
    QList<bool> keyFrames;
};

// Keeps both lists in step: entry i of keyFrames is the container's own word on frame i, which the
// key frame test uses as its reference. Audio and empty packets are passed over, so reading the
// first byte is valid.
FlvVideo flvVideo(const QByteArray &flv, VideoCodec codec)
{
    FlvVideo video;
    for (const auto &packet : testsupport::readFlvPackets(flv)) {
        if (packet.kind != testsupport::FlvPacket::Video || packet.data.isEmpty())
            continue;
        // The frame type is the high four bits, and 1 means a key frame: 0x12 gives 1, while 0x22
        // gives 2, an inter frame.
        video.keyFrames.append(quint8(packet.data[0]) >> 4 == 1);
        video.frames.append(codec == VideoCodec::SorensonH263 ? packet.data.sliced(1) : packet.data);
    }
    return video;
}

// ffmpeg's decoding to raw BGRA, each colour sample used for the pixels it covers, as Flash does.
QStringList rawPictures(const QString &input)
{
    return {"-i", input, "-sws_flags", "neighbor+full_chroma_int+accurate_rnd", "-f", "rawvideo", "-pix_fmt", "bgra"};
}

QString corpusFile(const QString &name) { return QDir(QStringLiteral(ZAFREL_CORPUS_DIR)).filePath(name); }

// Mean absolute difference per channel over the colour (or, with `alphaOnly`, the alpha) of two
// pictures of one size in 32-bit QImage formats and raw BGRA.
double meanDifference(const QImage &picture, const QByteArray &bgra, bool alphaOnly = false)
{
    qint64 total = 0;
    const auto *reference = reinterpret_cast<const quint8 *>(bgra.constData());
    for (int y = 0; y < picture.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            // Widened to qsizetype before multiplying, so the offset is not computed in int. The
            // four bytes of a pixel are B, G, R and A in that order.
            const quint8 *theirs = reference + (qsizetype(y) * picture.width() + x) * 4;
            const QRgb ours = line[x];
            if (alphaOnly) {
                // Alpha is one channel, but the sum is divided by three channels at the end.
                // Counting it three times makes the result a mean per pixel: alpha off by 2
                // everywhere gives 6 / 3 = 2.
                total += std::abs(qAlpha(ours) - theirs[3]) * 3;
            } else {
                total += std::abs(qBlue(ours) - theirs[0]) + std::abs(qGreen(ours) - theirs[1]) +
                         std::abs(qRed(ours) - theirs[2]);
            }
        }
    }
    return double(total) / (3.0 * picture.width() * picture.height());
}

// How far two pictures differ: the number of pixels with any difference, and the sum of the
// absolute red, green and blue differences over the whole picture.
struct DeblockingFigures
{
    qint64 changedPixels = 0;
    qint64 totalDifference = 0;
};

// Runs over the size of the first picture, so the second must be at least as large and also 32
// bits per pixel. Alpha is left out. A pixel off by 3 in red and 1 in blue adds 1 to the count and
// 4 to the total.
DeblockingFigures compare(const QImage &a, const QImage &b)
{
    DeblockingFigures figures;
    for (int y = 0; y < a.height(); ++y) {
        const auto *left = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *right = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int difference = std::abs(qRed(left[x]) - qRed(right[x])) +
                                   std::abs(qGreen(left[x]) - qGreen(right[x])) +
                                   std::abs(qBlue(left[x]) - qBlue(right[x]));
            figures.changedPixels += difference != 0;
            figures.totalDifference += difference;
        }
    }
    return figures;
}

// The pictures of a Sorenson H.263 stream made whole each time: every frame decoded by FFmpeg, its
// planes deblocked whole where the picture asks for it, and converted whole.
QList<QImage> wholePictures(const QList<QByteArray> &frames, QSize size, bool deblocking)
{
    namespace ffmpeg = media::ffmpeg;
    auto context = ffmpeg::openDecoder(AV_CODEC_ID_FLV1, [](AVCodecContext *) {});
    ffmpeg::PacketFeeder feeder;
    if (!context)
        return {};
    QList<QImage> pictures;
    for (const QByteArray &frame : frames) {
        const auto header = media::H263PictureHeader::read(frame);
        // A header that can't be read leaves the frame marked as no key frame, and its planes are
        // not deblocked below.
        const bool key = header && header->type == media::H263PictureHeader::Type::Intra;
        feeder.feed(context.get(), frame, key, [&](const AVFrame *decoded) {
            // The planes are copied because the filter works in place. FFmpeg predicts later
            // frames from its own decoded picture, so filtering that one would carry the change
            // into the following pictures.
            std::array<std::vector<uint8_t>, 3> copies;
            media::YuvPlanes source;
            for (size_t plane = 0; plane < copies.size(); ++plane) {
                // U and V have half the size of Y, rounded up: a picture 171 wide has chroma rows
                // of (171 + 1) >> 1 = 86 samples.
                const int shift = plane == 0 ? 0 : 1;
                const int width = (size.width() + shift) >> shift;
                const int height = (size.height() + shift) >> shift;
                // Rows are padded to a multiple of 64 bytes: 176 becomes 192 and 88 becomes 128.
                // The buffer gets 64 spare bytes at its end as well.
                const int stride = (width + 63) / 64 * 64;
                copies[plane].assign(size_t(stride) * size_t(height) + 64, 0);
                for (int y = 0; y < height; ++y)
                    std::memcpy(copies[plane].data() + y * stride, decoded->data[plane] + y * decoded->linesize[plane],
                                size_t(width));
                if (deblocking && header && header->deblocking)
                    media::DeblockFilter::apply(copies[plane].data(), stride, width, height,
                                                media::DeblockFilter::strengthForQuantizer(header->quantizer));
                // The pointers refer to the local copies, so the conversion has to finish before
                // this callback returns.
                source.data[plane] = copies[plane].data();
                source.strides[plane] = stride;
            }
            QImage picture(size, QImage::Format_RGB32);
            media::convertYuvRows(source, picture, 0, size.height());
            pictures.append(picture);
            return true;
        });
    }
    return pictures;
}

} // namespace

// Qt Test runs the private slots in order of declaration and calls a slot once for each row of the
// function with the same name plus _data. Renaming one of a pair without the other breaks that
// link.
class tst_VideoDecoder final : public QObject
{
    Q_OBJECT

private slots:
    void picturesHaveTheDeclaredSizeAndColour_data();
    void picturesHaveTheDeclaredSizeAndColour();
    void picturesMatchFfmpegsOwnDecoding_data();
    void picturesMatchFfmpegsOwnDecoding();
    void keyFramesAreFoundInTheRawBytes_data();
    void keyFramesAreFoundInTheRawBytes();
    void aDamagedFrameKeepsTheLastGoodPicture_data();
    void aDamagedFrameKeepsTheLastGoodPicture();
    void movieVideoMatchesFfmpegsOwnDecoding_data();
    void movieVideoMatchesFfmpegsOwnDecoding();
    void vp6IsCutToTheDeclaredSize();
    void vp6AlphaPicturesArePremultiplied();
    void aConvertedMovieDecodesEveryFrame();
    void deblockingFollowsThePictureHeader_data();
    void deblockingFollowsThePictureHeader();
    void placeholderAndEmptyStreamsHaveNoDecoder();
    void picturesRedoneInBandsMatchWholePictures_data();
    void picturesRedoneInBandsMatchWholePictures();
    void changedBlocksCoverWhatDiffers_data();
    void changedBlocksCoverWhatDiffers();
    void changedYuvBlocksCoverWhatDiffers_data();
    void changedYuvBlocksCoverWhatDiffers();

private:
    // Shared by the tests: it makes the clips, gives the paths of files made earlier and keeps the
    // message of the last failure.
    testsupport::FfmpegFixture m_ffmpeg;
};

void tst_VideoDecoder::picturesHaveTheDeclaredSizeAndColour_data()
{
    QTest::addColumn<QString>("encoder");
    QTest::addColumn<QString>("container");
    QTest::addColumn<VideoCodec>("codec");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("declared");
    QTest::addColumn<int>("tolerance");
    // The colour source is YUV: its RGB is off by a step or two before the lossless codecs see it.
    // clang-format off
    QTest::newRow("H.263") << "flv" << "swf" << VideoCodec::SorensonH263 << QSize(160, 120) << QSize(160, 120) << 6;
    QTest::newRow("H.263 of a custom size") << "flv" << "swf" << VideoCodec::SorensonH263 << QSize(98, 74) << QSize(98, 74) << 6;
    // The coded picture is 96 x 64 but the format declares 200 x 150, so the decoder must deliver
    // the declared size with the colour reaching its far corner. FLV is used here because the test
    // then takes the size from the table and not from the file.
    QTest::newRow("H.263 in a larger stream") << "flv" << "flv" << VideoCodec::SorensonH263 << QSize(96, 64) << QSize(200, 150) << 6;
    QTest::newRow("Screen Video") << "flashsv" << "swf" << VideoCodec::ScreenVideo << QSize(100, 70) << QSize(100, 70) << 3;
    QTest::newRow("Screen Video 2") << "flashsv2" << "flv" << VideoCodec::ScreenVideo2 << QSize(100, 70) << QSize(100, 70) << 3;
    // clang-format on
}

// Encodes one still colour and checks size, format and three pixels of each picture. The SWF route
// also checks that the declaration read from the file equals the expected format, while the FLV
// route takes the format from the table.
void tst_VideoDecoder::picturesHaveTheDeclaredSizeAndColour()
{
    QFETCH(QString, encoder);
    QFETCH(QString, container);
    QFETCH(VideoCodec, codec);
    QFETCH(QSize, size);
    QFETCH(QSize, declared);
    QFETCH(int, tolerance);
    if (!m_ffmpeg.available())
        QSKIP("ffmpeg is not installed");
    // One second at 15 pictures a second, which is the 15 frames expected below.
    const QString source = QStringLiteral("color=c=0x3366CC:s=%1x%2:r=15:d=1").arg(size.width()).arg(size.height());
    const QByteArray file =
        m_ffmpeg.make("colour." + container, {"-f", "lavfi", "-i", source, "-c:v", encoder, "-f", container});
    QVERIFY2(!file.isEmpty(), qPrintable(m_ffmpeg.lastError()));
    QList<QByteArray> frames;
    VideoFormat format{codec, declared.width(), declared.height()};
    if (container == "swf") {
        const auto streams = videoStreams(testsupport::SwfTags::read(file).value());
        QCOMPARE(streams.size(), 1);
        QCOMPARE(streams[0].format, format);
        frames = streams[0].frames;
    } else {
        frames = flvVideo(file, codec).frames;
    }
    QCOMPARE(frames.size(), 15);
    const auto decoder = VideoDecoder::create(format);
    QVERIFY(decoder);
    // Before the first frame there is no picture, so callers have to cope with a null image.
    QVERIFY(decoder->picture().isNull());
    for (const QByteArray &frame : frames) {
        // Each frame has to report a new picture, even though the still colour leaves nothing
        // visible to change after the first.
        QCOMPARE(decoder->decode(frame), VideoDecoder::Result::NewPicture);
        const QImage &picture = decoder->picture();
        QCOMPARE(picture.size(), declared);
        QCOMPARE(picture.format(), QImage::Format_RGB32);
        // The first, middle and last pixel. The last one lies in a partial block for sizes such as
        // 98 x 74, where an edge left unfilled would show.
        for (const QPoint at : {QPoint(0, 0), QPoint(declared.width() / 2, declared.height() / 2),
                                QPoint(declared.width() - 1, declared.height() - 1)}) {
            const QRgb pixel = picture.pixel(at);
            QVERIFY2(std::abs(qRed(pixel) - 0x33) <= tolerance && std::abs(qGreen(pixel) - 0x66) <= tolerance &&
                         std::abs(qBlue(pixel) - 0xCC) <= tolerance && qAlpha(pixel) == 255,
                     qPrintable(QStringLiteral("%1 at %2,%3").arg(pixel, 8, 16).arg(at.x()).arg(at.y())));
        }
    }
}

void tst_VideoDecoder::picturesMatchFfmpegsOwnDecoding_data()
{
    QTest::addColumn<QString>("encoder");
    QTest::addColumn<VideoCodec>("codec");
    QTest::addColumn<double>("tolerance");
    // The tolerance is the mean difference per channel. Screen Video is lossless and must match
    // exactly, while H.263 goes through a YUV conversion on both sides that may round differently.
    QTest::newRow("H.263") << "flv" << VideoCodec::SorensonH263 << 0.5;
    QTest::newRow("Screen Video") << "flashsv" << VideoCodec::ScreenVideo << 0.0;
    QTest::newRow("Screen Video 2") << "flashsv2" << VideoCodec::ScreenVideo2 << 0.0;
}

// Compares the whole sequence picture by picture, so an error that builds up over inter frames
// shows in the later ones. The message names the frame where it first exceeds the tolerance.
void tst_VideoDecoder::picturesMatchFfmpegsOwnDecoding()
{
    QFETCH(QString, encoder);
    QFETCH(VideoCodec, codec);
    QFETCH(double, tolerance);
    if (!m_ffmpeg.available())
        QSKIP("ffmpeg is not installed");
    const QSize size(176, 144);
    // A key frame at least every five pictures makes the 15 frames a mix of key and inter frames.
    const QByteArray flv = m_ffmpeg.make(
        "testsrc.flv", {"-f", "lavfi", "-i", "testsrc=s=176x144:r=15:d=1", "-c:v", encoder, "-g", "5", "-f", "flv"});
    QVERIFY2(!flv.isEmpty(), qPrintable(m_ffmpeg.lastError()));
    // Reads the clip made just above by its path, so the two calls can't change places.
    const QByteArray reference = m_ffmpeg.make("testsrc.bgra", rawPictures(m_ffmpeg.path("testsrc.flv")));
    const FlvVideo video = flvVideo(flv, codec);
    // One raw picture is 176 x 144 x 4 = 101376 bytes. The total must be that times the number of
    // frames, or the slices below would pair the wrong pictures.
    const qsizetype frameBytes = qsizetype(size.width()) * size.height() * 4;
    QCOMPARE(reference.size(), frameBytes * video.frames.size());
    // ffmpeg's encoder sets the deblocking flag of every H.263 picture, and its decoder ignores it.
    const auto decoder = VideoDecoder::create({codec, size.width(), size.height(), media::VideoDeblocking::Off});
    for (qsizetype i = 0; i < video.frames.size(); ++i) {
        QCOMPARE(decoder->decode(video.frames[i]), VideoDecoder::Result::NewPicture);
        const double difference = meanDifference(decoder->picture(), reference.sliced(i * frameBytes, frameBytes));
        QVERIFY2(difference <= tolerance, qPrintable(QStringLiteral("frame %1: %2").arg(i).arg(difference)));
    }
}

void tst_VideoDecoder::keyFramesAreFoundInTheRawBytes_data()
{
    QTest::addColumn<QString>("encoder");
    QTest::addColumn<VideoCodec>("codec");
    QTest::newRow("H.263") << "flv" << VideoCodec::SorensonH263;
    QTest::newRow("Screen Video") << "flashsv" << VideoCodec::ScreenVideo;
    QTest::newRow("Screen Video 2") << "flashsv2" << VideoCodec::ScreenVideo2;
}

// Checks the key frame test on undecoded bytes against the frame type that FLV stores for each
// packet, then on short hand-written VP6 frames.
void tst_VideoDecoder::keyFramesAreFoundInTheRawBytes()
{
    QFETCH(QString, encoder);
    QFETCH(VideoCodec, codec);
    if (!m_ffmpeg.available())
        QSKIP("ffmpeg is not installed");
    const QByteArray flv = m_ffmpeg.make(
        "keys.flv", {"-f", "lavfi", "-i", "testsrc=s=96x64:r=15:d=1", "-c:v", encoder, "-g", "4", "-f", "flv"});
    QVERIFY2(!flv.isEmpty(), qPrintable(m_ffmpeg.lastError()));
    const FlvVideo video = flvVideo(flv, codec);
    QCOMPARE(video.frames.size(), 15);
    QVERIFY(video.keyFrames[0]);
    // With a key frame at least every four pictures, 15 frames have them at 0, 4, 8 and 12. This
    // makes sure that the comparison below sees both kinds.
    if (codec == VideoCodec::SorensonH263)
        QCOMPARE(video.keyFrames.count(true), 4);
    for (qsizetype i = 0; i < video.frames.size(); ++i) {
        QCOMPARE(VideoFormat::isKeyFrame(codec, video.frames[i]), video.keyFrames[i]);
        // Without its frame type byte, a Screen Video key frame is one that updates every block.
        if (codec == VideoCodec::ScreenVideo)
            QCOMPARE(VideoFormat::isKeyFrame(codec, video.frames[i].sliced(1)), video.keyFrames[i]);
    }
    // VP6 says it in its first bit, VP6A after its alpha offset; an empty frame is no key frame.
    QVERIFY(VideoFormat::isKeyFrame(VideoCodec::Vp6, QByteArray("\x64\x30", 2)));
    QVERIFY(!VideoFormat::isKeyFrame(VideoCodec::Vp6, QByteArray("\xe4\x30", 2)));
    QVERIFY(VideoFormat::isKeyFrame(VideoCodec::Vp6Alpha, QByteArray("\x00\x00\x10\x64", 4)));
    QVERIFY(!VideoFormat::isKeyFrame(VideoCodec::Vp6Alpha, QByteArray("\x00\x00\x10\xe4", 4)));
    QVERIFY(!VideoFormat::isKeyFrame(VideoCodec::Vp6, QByteArray()));
    // A zero byte has a clear first bit too, but without a codec no frame counts as a key frame.
    QVERIFY(!VideoFormat::isKeyFrame(VideoCodec::None, QByteArray("\x00", 1)));
}

void tst_VideoDecoder::aDamagedFrameKeepsTheLastGoodPicture_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("no picture start code") << "noise";
    QTest::newRow("the header alone") << "header";
    QTest::newRow("noise after the header") << "noisy body";
    QTest::newRow("an empty frame") << "empty";
}

// Decodes a good key frame, then a damaged second frame, and expects the first picture to stay.
// The second half checks that the same decoder recovers after a reset.
void tst_VideoDecoder::aDamagedFrameKeepsTheLastGoodPicture()
{
    QFETCH(QString, damage);
    if (!m_ffmpeg.available())
        QSKIP("ffmpeg is not installed");
    const QByteArray flv =
        m_ffmpeg.make("damage.flv", {"-f", "lavfi", "-i", "testsrc=s=96x64:r=15:d=1", "-c:v", "flv", "-f", "flv"});
    QVERIFY2(!flv.isEmpty(), qPrintable(m_ffmpeg.lastError()));
    const FlvVideo video = flvVideo(flv, VideoCodec::SorensonH263);
    const auto decoder = VideoDecoder::create({VideoCodec::SorensonH263, 96, 64});
    QCOMPARE(decoder->decode(video.frames[0]), VideoDecoder::Result::NewPicture);
    // A deep copy, so the later comparisons hold the decoder to pixels it can't reach.
    const QImage good = decoder->picture().copy();

    QByteArray frame = video.frames[1];
    if (damage == "noise") {
        // The byte 0x5a is 01011010, so repeating it never gives the long run of zero bits that
        // opens an H.263 picture.
        frame = QByteArray(frame.size(), '\x5a');
    } else if (damage == "header") {
        // Five bytes are 40 bits. Start code, version, time and size code take 33 of them, so no
        // block data is left.
        frame.truncate(5);
    } else if (damage == "noisy body") {
        // The first six bytes stay, and with them the start code. The noise depends only on the
        // index, so each run damages the frame in the same way.
        for (qsizetype i = 6; i < frame.size(); ++i)
            frame[i] = char((i * 131) ^ 0xA7);
    } else {
        frame.clear();
    }
    const auto result = decoder->decode(frame);
    // Either an error or a result without a picture will do; what matters is that no new picture
    // is claimed.
    QVERIFY(result != VideoDecoder::Result::NewPicture);
    QCOMPARE(decoder->picture(), good);
    // A key frame after a reset brings the stream back; a picture kept meanwhile stays as it was.
    decoder->reset();
    QCOMPARE(decoder->decode(video.frames[0]), VideoDecoder::Result::NewPicture);
    QCOMPARE(decoder->picture(), good);
    // Unlike the copy above, this one shares its pixels with the decoder's picture. The decoder
    // must therefore not overwrite them when it makes the next picture.
    const QImage kept = decoder->picture();
    QCOMPARE(decoder->decode(video.frames[1]), VideoDecoder::Result::NewPicture);
    // Shows that the second frame really changes the picture; otherwise the check on the kept one
    // would prove nothing.
    QVERIFY(decoder->picture() != good);
    QCOMPARE(kept, good);
}

void tst_VideoDecoder::movieVideoMatchesFfmpegsOwnDecoding_data()
{
    QTest::addColumn<QString>("movie");
    QTest::addColumn<double>("tolerance");
    QTest::newRow("H.263") << "ruffle__video_colorconversion_h263.swf" << 0.5;
    QTest::newRow("VP6") << "ruffle__video_colorconversion_vp6.swf" << 0.5;
    QTest::newRow("Ming H.263") << "ruffle__gnash_Video-EmbedSquareTest.swf" << 0.5;
}

// Compares only the first picture of each movie, which must be a key frame to decode on its own.
// ffmpeg reads the same SWF file, so the raw output can be longer than one picture and is cut to
// its first.
void tst_VideoDecoder::movieVideoMatchesFfmpegsOwnDecoding()
{
    QFETCH(QString, movie);
    QFETCH(double, tolerance);
    const auto tags = testsupport::SwfTags::readFile(corpusFile(movie));
    if (!tags)
        QSKIP("the corpus movie is not in " ZAFREL_CORPUS_DIR);
    if (!m_ffmpeg.available())
        QSKIP("ffmpeg is not installed");
    const auto streams = videoStreams(*tags);
    QCOMPARE(streams.size(), 1);
    const VideoStream &stream = streams[0];
    const QByteArray reference = m_ffmpeg.make("movie.bgra", rawPictures(corpusFile(movie)));
    QVERIFY2(!reference.isEmpty(), qPrintable(m_ffmpeg.lastError()));
    const qsizetype frameBytes = qsizetype(stream.format.width) * stream.format.height * 4;
    QVERIFY(reference.size() >= frameBytes);
    QVERIFY(VideoFormat::isKeyFrame(stream.format.codec, stream.frames[0]));
    const auto decoder = VideoDecoder::create(stream.format);
    QVERIFY(decoder);
    QCOMPARE(decoder->decode(stream.frames[0]), VideoDecoder::Result::NewPicture);
    QCOMPARE(decoder->picture().size(), QSize(stream.format.width, stream.format.height));
    const double difference = meanDifference(decoder->picture(), reference.first(frameBytes));
    QVERIFY2(difference <= tolerance, qPrintable(QString::number(difference)));
}

// VP6 codes whole macroblocks, and a movie has no adjustment byte for the rest: the stream's
// declared size cuts the picture at the right and bottom.
void tst_VideoDecoder::vp6IsCutToTheDeclaredSize()
{
    const auto tags = testsupport::SwfTags::readFile(corpusFile("ruffle__video_colorconversion_vp6.swf"));
    if (!tags)
        QSKIP("the corpus movie is not in " ZAFREL_CORPUS_DIR);
    // Asking for value(0) gives a default stream if the movie has none, where indexing would read
    // past the end of the list.
    const VideoStream stream = videoStreams(*tags).value(0);
    QCOMPARE(stream.format.codec, VideoCodec::Vp6);
    const auto whole = VideoDecoder::create(stream.format);
    QCOMPARE(whole->decode(stream.frames[0]), VideoDecoder::Result::NewPicture);
    // One macroblock of 16 pixels less in width and two less in height.
    const QSize cut(stream.format.width - 16, stream.format.height - 32);
    const auto decoder = VideoDecoder::create({VideoCodec::Vp6, cut.width(), cut.height()});
    QCOMPARE(decoder->decode(stream.frames[0]), VideoDecoder::Result::NewPicture);
    QCOMPARE(decoder->picture().size(), cut);
    const QImage expected = whole->picture().copy(QRect(QPoint(0, 0), cut));
    // Rows of a 32-bit QImage have no padding, so its bytes can stand in for raw BGRA where the
    // platform is little-endian.
    const QByteArray expectedBytes(reinterpret_cast<const char *>(expected.constBits()), expected.sizeInBytes());
    const double difference = meanDifference(decoder->picture(), expectedBytes);
    QVERIFY2(difference < 0.1, qPrintable(QString::number(difference)));
}

void tst_VideoDecoder::vp6AlphaPicturesArePremultiplied()
{
    const QString movie = corpusFile("ruffle__video_colorconversion_vp6a.swf");
    const auto tags = testsupport::SwfTags::readFile(movie);
    if (!tags)
        QSKIP("the corpus movie is not in " ZAFREL_CORPUS_DIR);
    if (!m_ffmpeg.available())
        QSKIP("ffmpeg is not installed");
    const VideoStream stream = videoStreams(*tags).value(0);
    QCOMPARE(stream.format.codec, VideoCodec::Vp6Alpha);
    const auto decoder = VideoDecoder::create(stream.format);
    QCOMPARE(decoder->decode(stream.frames[0]), VideoDecoder::Result::NewPicture);
    const QImage &picture = decoder->picture();
    QCOMPARE(picture.format(), QImage::Format_ARGB32_Premultiplied);
    int seeThrough = 0;
    int opaque = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            // With premultiplied alpha no colour channel can exceed the alpha. A half transparent
            // white pixel is stored as 128, 128, 128, 128 and not as 255, 255, 255, 128.
            QVERIFY(qRed(pixel) <= qAlpha(pixel) && qGreen(pixel) <= qAlpha(pixel) && qBlue(pixel) <= qAlpha(pixel));
            // Counts clearly transparent and nearly opaque pixels. Both must occur, because a
            // picture that is opaque everywhere would pass the check above without its alpha
            // having been decoded.
            seeThrough += qAlpha(pixel) < 128;
            opaque += qAlpha(pixel) > 240;
        }
    }
    QVERIFY(seeThrough > 0);
    QVERIFY(opaque > 0);
    const QByteArray reference = m_ffmpeg.make("alpha.bgra", rawPictures(movie));
    QVERIFY2(!reference.isEmpty(), qPrintable(m_ffmpeg.lastError()));
    // Only alpha is compared: the colours here are multiplied by it and those in ffmpeg's BGRA
    // output are not.
    const double difference = meanDifference(picture, reference.first(picture.width() * picture.height() * 4), true);
    QVERIFY2(difference <= 1.0, qPrintable(QString::number(difference)));
}

// Runs a long stream through one decoder without a reset, so a single frame that is refused or
// gives no picture fails the test.
void tst_VideoDecoder::aConvertedMovieDecodesEveryFrame()
{
    const auto tags = testsupport::SwfTags::readFile(corpusFile("eyeblink__video.swf"));
    if (!tags)
        QSKIP("the corpus movie is not in " ZAFREL_CORPUS_DIR);
    const VideoStream stream = videoStreams(*tags).value(0);
    // The extra parentheses keep the commas inside the braces from being taken as separators
    // between the macro's arguments.
    QCOMPARE(stream.format, (VideoFormat{VideoCodec::SorensonH263, 320, 240}));
    QCOMPARE(stream.frames.size(), 495);
    const auto decoder = VideoDecoder::create(stream.format);
    for (const QByteArray &frame : stream.frames)
        QCOMPARE(decoder->decode(frame), VideoDecoder::Result::NewPicture);
    QCOMPARE(decoder->picture().size(), QSize(320, 240));
}

void tst_VideoDecoder::deblockingFollowsThePictureHeader_data()
{
    QTest::addColumn<int>("stream");
    QTest::addColumn<qint64>("changedPixels");
    QTest::addColumn<qint64>("totalDifference");
    // Every picture of this movie asks for deblocking; the quantizers are 2, 11, 22 and 31 in turn.
    // The figures compare the deblocked picture with the plain one.
    // clang-format off
    QTest::newRow("248 × 248, quantizer 2") << 0 << qint64(0) << qint64(0);
    QTest::newRow("248 × 248, quantizer 11") << 1 << qint64(4287) << qint64(44427);
    QTest::newRow("248 × 248, quantizer 22") << 2 << qint64(11204) << qint64(134136);
    QTest::newRow("248 × 248, quantizer 31") << 3 << qint64(14474) << qint64(230016);
    QTest::newRow("second 248 × 248, quantizer 11") << 5 << qint64(4287) << qint64(44427);
    QTest::newRow("496 × 496, quantizer 2") << 8 << qint64(16000) << qint64(48316);
    QTest::newRow("496 × 496, quantizer 11") << 9 << qint64(94917) << qint64(736851);
    QTest::newRow("496 × 496, quantizer 22") << 10 << qint64(108028) << qint64(1463035);
    QTest::newRow("496 × 496, quantizer 31") << 11 << qint64(116256) << qint64(2061884);
    // clang-format on
}

// Decodes one frame with and without deblocking and expects the exact figures of the row. Any
// change to the filter, its strengths or the colour conversion can move them.
void tst_VideoDecoder::deblockingFollowsThePictureHeader()
{
    QFETCH(int, stream);
    QFETCH(qint64, changedPixels);
    QFETCH(qint64, totalDifference);
    const auto tags = testsupport::SwfTags::readFile(corpusFile("ruffle__video_deblocking.swf"));
    if (!tags)
        QSKIP("the corpus movie is not in " ZAFREL_CORPUS_DIR);
    const auto streams = videoStreams(*tags);
    QCOMPARE(streams.size(), 12);
    const VideoFormat format = streams[stream].format;
    const QByteArray frame = streams[stream].frames[0];
    QCOMPARE(format.deblocking, media::VideoDeblocking::PerPicture);
    // Makes a new decoder for each call, so nothing carries over between the pictures compared. A
    // failed decode gives a null image.
    const auto pictureOf = [](VideoFormat withDeblocking, media::VideoDeblocking deblocking, const QByteArray &data) {
        withDeblocking.deblocking = deblocking;
        const auto decoder = VideoDecoder::create(withDeblocking);
        return decoder->decode(data) == VideoDecoder::Result::NewPicture ? decoder->picture() : QImage();
    };
    const QImage plain = pictureOf(format, media::VideoDeblocking::Off, frame);
    const QImage deblocked = pictureOf(format, media::VideoDeblocking::PerPicture, frame);
    // Two null images would compare as equal, so both pictures must exist before the figures mean
    // anything.
    QVERIFY(!plain.isNull() && !deblocked.isNull());
    const DeblockingFigures figures = compare(deblocked, plain);
    QCOMPARE(std::pair(figures.changedPixels, figures.totalDifference), std::pair(changedPixels, totalDifference));

    // The same picture with the header's flag cleared stays plain, unless the stream asks for
    // deblocking itself. The flag follows the start code, version, time, size code, two size fields
    // of 8 or 16 bits and the picture type.
    const int flagBit = 17 + 5 + 8 + 3 + 2 * (format.width > 255 ? 16 : 8) + 2;
    const char flagMask = char(0x80 >> (flagBit % 8));
    QByteArray unflagged = frame;
    // The flag must be set before it is cleared, which also confirms that the position worked out
    // above is right.
    QVERIFY(unflagged[flagBit / 8] & flagMask);
    unflagged[flagBit / 8] = char(unflagged[flagBit / 8] & ~flagMask);
    QCOMPARE(pictureOf(format, media::VideoDeblocking::PerPicture, unflagged), plain);
    QCOMPARE(pictureOf(format, media::VideoDeblocking::Level1, unflagged), deblocked);
}

// Creation gives null for a missing codec, for an empty size and for a height of 5000, so callers
// have to check the pointer. Codec numbers 1 and 7 both map to no codec.
void tst_VideoDecoder::placeholderAndEmptyStreamsHaveNoDecoder()
{
    QVERIFY(!VideoDecoder::create({VideoCodec::None, 320, 240}));
    QVERIFY(!VideoDecoder::create({VideoCodec::SorensonH263, 0, 240}));
    QVERIFY(!VideoDecoder::create({VideoCodec::Vp6, 320, 5000}));
    QCOMPARE(VideoFormat::fromSwf(1, 320, 240, 0).codec, VideoCodec::None);
    QCOMPARE(VideoFormat::fromSwf(7, 320, 240, 0).codec, VideoCodec::None);
    QCOMPARE(VideoFormat::fromSwf(5, 320, 240, 2).deblocking, media::VideoDeblocking::Level1);
}

// A box moving over a still card, at a size of whole blocks across and a half block row at the
// foot, or of partial blocks both ways: each picture is filtered and converted again only in the rows around the box,
// and must come out as the whole picture would. Rewriting the quantizer of some pictures changes the filter's strength
// where the picture stayed, which then changes everywhere.
void tst_VideoDecoder::picturesRedoneInBandsMatchWholePictures_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<media::VideoDeblocking>("deblocking");
    QTest::addColumn<int>("quantizer"); // written into every third picture's header; 0 for none
    // 176 is 11 blocks of 16 and 120 is seven and a half. The odd size of 171 x 115 also makes the
    // chroma sizes round up.
    const QSize blocks(176, 120);
    QTest::newRow("deblocked as the pictures ask") << blocks << media::VideoDeblocking::PerPicture << 0;
    QTest::newRow("deblocked, strength changing") << blocks << media::VideoDeblocking::PerPicture << 31;
    QTest::newRow("plain") << blocks << media::VideoDeblocking::Off << 0;
    QTest::newRow("odd size, deblocked") << QSize(171, 115) << media::VideoDeblocking::PerPicture << 0;
}

// Decodes the same frames twice, whole and through the decoder, and wants identical bytes. It also
// checks that the reported changed area misses no pixel that differs and that the decoder often
// reports less than the whole picture.
void tst_VideoDecoder::picturesRedoneInBandsMatchWholePictures()
{
    QFETCH(QSize, size);
    QFETCH(media::VideoDeblocking, deblocking);
    QFETCH(int, quantizer);
    if (!m_ffmpeg.available())
        QSKIP("ffmpeg is not installed");
    const QString card = QStringLiteral("testsrc=s=%1x%2:r=15").arg(size.width()).arg(size.height());
    // The card's first picture is looped and given fresh timestamps, so only the box moves. Over
    // two seconds it travels from (5, 3) to about (77, 82), and with its 20 x 12 pixels it stays
    // inside both sizes.
    const QString filter = QStringLiteral("[0]trim=end_frame=1,loop=loop=-1:size=1,setpts=N/15/TB[card];"
                                          "[card][1]overlay=x='5+t*37':y='3+t*41'[v]");
    const auto words = [](const char *text) { return QString::fromLatin1(text).split(QLatin1Char(' ')); };
    // Two seconds give 30 pictures, fewer than the key frame interval of 40, so pictures after the
    // first can leave still blocks uncoded.
    const QByteArray flv = m_ffmpeg.make(
        "box.flv", QStringList{"-f", "lavfi", "-i", card} + words("-f lavfi -i color=c=red:s=20x12:r=15") +
                       QStringList{"-filter_complex", filter} + words("-map [v] -t 2 -c:v flv -g 40 -f flv"));
    QVERIFY2(!flv.isEmpty(), qPrintable(m_ffmpeg.lastError()));
    FlvVideo video = flvVideo(flv, VideoCodec::SorensonH263);
    // The quantizer's five bits follow the deblocking flag, after the start code, version, time,
    // size code, two 8-bit size fields and the picture type.
    constexpr int quantizerBit = 17 + 5 + 8 + 3 + 2 * 8 + 2 + 1;
    // Rewrites pictures 3, 6, 9 and so on, and leaves the key frame at 0 alone. A quantizer of 0
    // skips the loop.
    for (qsizetype i = 3; quantizer > 0 && i < video.frames.size(); i += 3) {
        QByteArray &frame = video.frames[i];
        for (int bit = 0; bit < 5; ++bit) {
            const int at = quantizerBit + bit;
            const char mask = char(0x80 >> (at % 8));
            // Writes the most significant bit first: bit 0 of the loop takes quantizer >> 4. Each
            // step sets or clears a single bit, so the neighbouring header and block bits stay as
            // they were.
            frame[at / 8] = char((quantizer >> (4 - bit)) & 1 ? frame[at / 8] | mask : frame[at / 8] & ~mask);
        }
        // Reading the header back proves that the bits landed in the right place.
        QCOMPARE(media::H263PictureHeader::read(frame)->quantizer, quantizer);
    }
    // Made after the rewriting, so both decodings see the same altered frames.
    const QList<QImage> expected = wholePictures(video.frames, size, deblocking == media::VideoDeblocking::PerPicture);
    QCOMPARE(expected.size(), video.frames.size());

    const auto decoder = VideoDecoder::create({VideoCodec::SorensonH263, size.width(), size.height(), deblocking});
    QImage before;
    int partial = 0;
    for (qsizetype i = 0; i < video.frames.size(); ++i) {
        QCOMPARE(decoder->decode(video.frames[i]), VideoDecoder::Result::NewPicture);
        const QImage &picture = decoder->picture();
        for (int y = 0; y < size.height(); ++y) {
            // Compares whole pixels, including the fourth byte, with no tolerance.
            QVERIFY2(std::memcmp(picture.constScanLine(y), expected[i].constScanLine(y), size_t(size.width()) * 4) == 0,
                     qPrintable(QStringLiteral("frame %1, row %2").arg(i).arg(y)));
        }
        const QRegion changed = decoder->changedArea();
        // Counts pictures whose changed rows span less than half the height.
        partial += changed.boundingRect().height() < size.height() / 2;
        if (!before.isNull()) {
            for (int y = 0; y < size.height(); ++y) {
                for (int x = 0; x < size.width(); ++x) {
                    // The area may cover more than what changed, but a differing pixel outside it
                    // would be left stale by anyone who repaints only that area.
                    if (picture.pixel(x, y) != before.pixel(x, y))
                        QVERIFY2(changed.contains(QPoint(x, y)),
                                 qPrintable(QStringLiteral("frame %1, %2,%3").arg(i).arg(x).arg(y)));
                }
            }
        }
        // A deep copy, since the decoder goes on to produce the next picture.
        before = picture.copy();
    }
    // At least a quarter of the pictures, 7 of 30, must have a small changed area. Without this, a
    // decoder that reports the whole picture each time would pass. The bound is low because a
    // change of strength can touch the whole picture, both when it comes and when it goes.
    QVERIFY(partial >= video.frames.size() / 4);
}

// Pictures of 40 x 20 pixels, in blocks of 16: the last column and row of blocks are partial.
void tst_VideoDecoder::changedBlocksCoverWhatDiffers_data()
{
    QTest::addColumn<QList<QPoint>>("changedPixels");
    QTest::addColumn<QSize>("beforeSize");
    QTest::addColumn<QRegion>("expected");
    const QSize size(40, 20);
    QTest::newRow("the same") << QList<QPoint>{} << size << QRegion();
    QTest::newRow("first pixel") << QList<QPoint>{{0, 0}} << size << QRegion(0, 0, 16, 16);
    QTest::newRow("last pixel") << QList<QPoint>{{39, 19}} << size << QRegion(32, 16, 8, 4);
    // The changed pixels lie in the first and third block, yet the expected area is the full 40 x
    // 16 band: blocks in one band are joined from the first changed to the last, with the
    // unchanged one between them.
    QTest::newRow("two in a band") << QList<QPoint>{{3, 2}, {35, 15}} << size << QRegion(0, 0, 40, 16);
    QTest::newRow("two bands") << QList<QPoint>{{20, 1}, {1, 18}} << size
                               << (QRegion(16, 0, 16, 16) + QRegion(0, 16, 16, 4));
    // With another size, or no picture before, there is nothing to compare, and the whole new
    // picture counts as changed.
    QTest::newRow("another size") << QList<QPoint>{} << QSize(40, 21) << QRegion(0, 0, 40, 20);
    QTest::newRow("no picture before") << QList<QPoint>{} << QSize() << QRegion(0, 0, 40, 20);
}

void tst_VideoDecoder::changedBlocksCoverWhatDiffers()
{
    QFETCH(QList<QPoint>, changedPixels);
    QFETCH(QSize, beforeSize);
    QFETCH(QRegion, expected);
    // An invalid size gives a null image, and filling that does nothing.
    QImage before(beforeSize, QImage::Format_RGB32);
    before.fill(0xff204060);
    QImage after(40, 20, QImage::Format_RGB32);
    after.fill(0xff204060);
    for (const QPoint &pixel : changedPixels)
        after.setPixel(pixel, 0xff204061);
    QCOMPARE(media::changedBlocks(before, after), expected);
}

// A 40 x 20 picture: U and V are 20 x 10. A changed block reaches two pixels into its neighbours.
void tst_VideoDecoder::changedYuvBlocksCoverWhatDiffers_data()
{
    QTest::addColumn<int>("plane");
    QTest::addColumn<QPoint>("sample");
    QTest::addColumn<QRegion>("expected");
    QTest::newRow("nothing") << -1 << QPoint() << QRegion();
    // The block covers 0 to 15 and the margin adds two pixels at the right and below, which makes
    // 18 x 18. On the left and at the top it is cut off at the picture's edge.
    QTest::newRow("first luma sample") << 0 << QPoint(0, 0) << QRegion(0, 0, 18, 18);
    QTest::newRow("last luma sample") << 0 << QPoint(39, 19) << QRegion(30, 14, 10, 6);
    // U sample (9, 3) covers luma columns 18 and 19, in the block from 16 to 31. Two pixels more
    // on each side give 14 to 33, a width of 20.
    QTest::newRow("U in the second block") << 1 << QPoint(9, 3) << QRegion(14, 0, 20, 18);
    // V row 9 covers luma rows 18 and 19, in the partial block row from 16 to 19. The margin takes
    // it up to row 14, which leaves 6 rows.
    QTest::newRow("V in the last row") << 2 << QPoint(0, 9) << QRegion(0, 14, 18, 6);
}

void tst_VideoDecoder::changedYuvBlocksCoverWhatDiffers()
{
    QFETCH(int, plane);
    QFETCH(QPoint, sample);
    QFETCH(QRegion, expected);
    // Also used as the strides, since the planes have no padding.
    const int widths[3] = {40, 20, 20};
    std::array<QByteArray, 3> before;
    for (int p = 0; p < 3; ++p)
        before[size_t(p)] = QByteArray(widths[p] * (p == 0 ? 20 : 10), char(0x80));
    // The copies share their bytes until one is written to. Changing a sample detaches that plane
    // alone, so the original keeps its value.
    std::array<QByteArray, 3> after = before;
    if (plane >= 0)
        after[size_t(plane)][sample.y() * widths[plane] + sample.x()] = char(0x81);
    media::YuvPlanes a;
    media::YuvPlanes b;
    // The pointers are taken after the sample has been changed, because that write moves the plane
    // to a new buffer.
    for (size_t p = 0; p < 3; ++p) {
        a.data[p] = reinterpret_cast<const uint8_t *>(before[p].constData());
        b.data[p] = reinterpret_cast<const uint8_t *>(after[p].constData());
        a.strides[p] = b.strides[p] = widths[p];
    }
    QCOMPARE(media::changedYuvBlocks(a, b, QSize(40, 20)), expected);
}

// Runs the tests without a GUI application, so no display is needed; QImage works without one.
QTEST_GUILESS_MAIN(tst_VideoDecoder)
#include "tst_videodecoder.moc"
