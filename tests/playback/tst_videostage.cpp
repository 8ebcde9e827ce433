/*
 * Plays video streams encoded by ffmpeg and checks the player's pictures against ffmpeg's decode,
 * against its own pictures reached another way, and against a full paint. A stream comes either as
 * a finished SWF from ffmpeg or as FLV packets that movieOfPackets wraps, one stage frame for each
 * packet. Movie frames count from 1, whereas packets, FrameNum and ffmpeg's n count from 0. Every
 * test needs the ffmpeg program, so initTestCase decides whether they run at all.
 */
#include "tests/playback/moviefixtures.h"
#include "tests/support/ffmpegfixture.h"
#include "tests/support/picturedifference.h"
#include "tests/support/swftags.h"

#include "playback/movie.h"
#include "playback/player.h"
#include "swf/bytewriter.h"
#include "swf/moviewriter.h"

#include <QtTest>

#include <memory>

using namespace fixtures;

// Video on the stage against FFmpeg's own decode of the same stream, on movies made by ffmpeg.
namespace {

constexpr QSize videoSize{64, 48};
// The sources run 2 seconds at 15 frames a second, 30 frames in all, so 20 stays clear of the end,
// where the movie would loop.
constexpr int videoFrames = 20;
const QStringList testPattern = {"-f", "lavfi", "-i", "testsrc=s=64x48:r=15:d=2"};

// A stage of the video's size (64 × 48 unless given) with the stream placed 1:1, its frame chosen
// by each frame's ratio, from the video packets of an FLV file (each after its one-byte FLV header).
QByteArray movieOfPackets(const QList<testsupport::FlvPacket> &packets, int codecId, bool smoothing = false,
                          QSize size = videoSize)
{
    // The stage is measured in twips, 20 to the pixel, so 64 × 48 becomes 1280 × 960. The frame
    // rate is 8.8 fixed point: 15 * 256 means 15 frames a second.
    swf::MovieWriter movie(10, swf::Rect{0, size.width() * 20, 0, size.height() * 20}, 15 * 256);
    swf::ByteWriter define;
    // The order of the fields is the layout of the tag: character id, number of frames, width,
    // height, then the smoothing flag and the codec id.
    define.u16(1).u16(quint16(packets.size())).u16(quint16(size.width())).u16(quint16(size.height()));
    define.u8(smoothing ? 1 : 0).u8(quint8(codecId));
    movie.tag(swf::TagCode::DefineVideoStream, define.data());
    for (int frame = 0; frame < packets.size(); ++frame) {
        swf::ByteWriter body;
        // Names the stream, character 1, and the frame number before the data. The leading FLV
        // byte has to go, since the SWF tag holds the bare picture data.
        body.u16(1).u16(quint16(frame)).bytes(packets[frame].data.mid(1));
        movie.tag(swf::TagCode::VideoFrame, body.data(), true);
        swf::PlaceObject place;
        place.version = 2;
        place.depth = 1;
        // Frame 1 places the character; the later frames modify the same depth and carry only a
        // new ratio, so the video object stays the same one all through.
        place.move = frame > 0;
        if (frame == 0)
            place.characterId = 1;
        place.ratio = quint16(frame);
        movie.placeObject(place);
        movie.showFrame();
    }
    return movie.movie();
}

// An FLV file can hold other packets than video. They are dropped so that the index of a packet is
// the number of its picture.
QList<testsupport::FlvPacket> videoPackets(const QByteArray &flv)
{
    QList<testsupport::FlvPacket> packets = testsupport::readFlvPackets(flv);
    packets.removeIf([](const testsupport::FlvPacket &packet) { return packet.kind != testsupport::FlvPacket::Video; });
    return packets;
}

// A failed load prints its reason and returns null, so each caller has to check the result before
// it builds a Player. Reading the reason relies on a failure being set whenever there is no movie.
std::shared_ptr<const playback::Movie> loaded(const QByteArray &bytes)
{
    playback::LoadResult result = playback::Movie::load(bytes);
    if (!result.movie)
        qWarning("%s", qPrintable(playback::failureText(*result.failure)));
    return result.movie;
}

} // namespace

class tst_VideoStage final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void framesMatchFfmpeg_data();
    void framesMatchFfmpeg();
    void seekingShowsTheFrameOfPlaying();
    void damagedFrameKeepsTheLastPicture();
    void onlyWhatThePictureChangedIsRepainted_data();
    void onlyWhatThePictureChangedIsRepainted();

private:
    QByteArray movieFor(const QString &codec);
    QImage ffmpegFrame(const QString &file, int frame);

    testsupport::FfmpegFixture m_ffmpeg;
};

void tst_VideoStage::initTestCase()
{
    // A skip in initTestCase skips all the tests of the class.
    if (!m_ffmpeg.available())
        QSKIP("ffmpeg is not installed");
}

// flv through ffmpeg's SWF muxer, as the sample content is made; the screen codecs through FLV.
QByteArray tst_VideoStage::movieFor(const QString &codec)
{
    if (codec == QLatin1String("flv"))
        return m_ffmpeg.make(codec + QStringLiteral(".swf"), testPattern + QStringList{"-c:v", "flv", "-f", "swf"});
    // With -g 8 a key frame comes every eight pictures, at n = 0, 8 and 16. These are movie frames
    // 1, 9 and 17, the ones that the flashsv2 row compares.
    const QByteArray flv =
        m_ffmpeg.make(codec + QStringLiteral(".flv"), testPattern + QStringList{"-c:v", codec, "-g", "8", "-f", "flv"});
    // The codec ids are those of DefineVideoStream: 3 is Screen Video and 6 its second version.
    return movieOfPackets(videoPackets(flv), codec == QLatin1String("flashsv") ? 3 : 6);
}

// Has ffmpeg write one picture, counted from 0, as a PNG and reads it back. The image is null if
// that gave no readable file. The comma inside eq() is escaped because a bare one would separate
// two filters.
QImage tst_VideoStage::ffmpegFrame(const QString &file, int frame)
{
    const QString name = QStringLiteral("%1-%2.png").arg(QFileInfo(file).completeBaseName()).arg(frame);
    m_ffmpeg.make(name, {"-i", m_ffmpeg.path(file), "-vf", QStringLiteral("select=eq(n\\,%1)").arg(frame), "-vframes",
                         "1", "-f", "image2"});
    return QImage(m_ffmpeg.path(name));
}

void tst_VideoStage::framesMatchFfmpeg_data()
{
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("decodedFile");
    QTest::addColumn<int>("tolerance"); // per colour channel
    QTest::addColumn<int>("outliers");  // pixels beyond it
    QTest::addColumn<QList<int>>("frames");
    // Flash uses each colour sample for the pixels it covers, where ffmpeg's PNG writer interpolates
    // them and rounds otherwise: they differ most at sharp colour edges.
    QTest::newRow("flv") << "flv"
                         << "flv.swf" << 8 << 0 << QList<int>{1, 2, 9, 20};
    // Lossless: the same pixels.
    QTest::newRow("flashsv") << "flashsv"
                             << "flashsv.flv" << 0 << 0 << QList<int>{1, 2, 9, 20};
    // Key frames only: ffmpeg's own command decodes the inter frames of its encoder otherwise.
    QTest::newRow("flashsv2") << "flashsv2"
                              << "flashsv2.flv" << 0 << 0 << QList<int>{1, 9, 17};
}

void tst_VideoStage::framesMatchFfmpeg()
{
    QFETCH(QString, codec);
    QFETCH(QString, decodedFile);
    QFETCH(int, tolerance);
    QFETCH(int, outliers);
    QFETCH(QList<int>, frames);
    // movieFor also creates the file that the decodedFile column names, so it must run before
    // ffmpegFrame reads that file.
    const auto movie = loaded(movieFor(codec));
    QVERIFY2(movie, qPrintable(m_ffmpeg.lastError()));
    playback::Player player(movie);
    for (int frame = 1; frame <= videoFrames; ++frame) {
        if (frame > 1)
            player.advance();
        // Frames that are not compared are still played, since inter frames build on the pictures
        // before them.
        if (!frames.contains(frame))
            continue;
        const QImage expected = ffmpegFrame(decodedFile, frame - 1);
        QVERIFY2(!expected.isNull(), qPrintable(m_ffmpeg.lastError()));
        const testsupport::PictureDifference difference =
            testsupport::comparePictures(picture(player, videoSize), expected, tolerance);
        // An outlier is a pixel beyond the tolerance; with both limits at 0 the pictures have to
        // be identical.
        QVERIFY2(difference.outliers <= outliers, qPrintable(QStringLiteral("frame %1: %2 pixels differ, up to %3")
                                                                 .arg(frame)
                                                                 .arg(difference.outliers)
                                                                 .arg(difference.largest)));
    }
}

void tst_VideoStage::seekingShowsTheFrameOfPlaying()
{
    const auto movie = loaded(movieFor(QStringLiteral("flv")));
    QVERIFY(movie);
    playback::Player played(movie);
    // A new player already shows frame 1, so its picture is taken before any advance and frame n
    // is found at index n - 1.
    std::vector<QImage> pictures{picture(played, videoSize)};
    for (int frame = 2; frame <= videoFrames; ++frame) {
        played.advance();
        pictures.push_back(picture(played, videoSize));
    }
    playback::Player seeking(movie);
    // The order mixes long jumps forward, jumps back, the single step from 12 to 13 and a return
    // to the first frame.
    for (int frame : {17, 3, 12, 13, 20, 1}) {
        seeking.gotoFrame(frame);
        QCOMPARE(
            testsupport::comparePictures(picture(seeking, videoSize), pictures[std::size_t(frame - 1)], 0).outliers, 0);
    }
}

void tst_VideoStage::damagedFrameKeepsTheLastPicture()
{
    // A key frame interval of 100 exceeds the 30 frames of the source, so the frames after the
    // damaged one are inter frames that build on what came before.
    const QByteArray flv = m_ffmpeg.make(QStringLiteral("damaged.flv"),
                                         testPattern + QStringList{"-c:v", "flv", "-g", "100", "-f", "flv"});
    QList<testsupport::FlvPacket> packets = videoPackets(flv);
    // The packet at index 5 is overwritten below, and frames must follow it to show that playing
    // goes on.
    QVERIFY(packets.size() >= 10);
    // Frame 6 (FrameNum 5) keeps its header byte and loses its picture to noise.
    packets[5].data = packets[5].data.left(1) + QByteArray(packets[5].data.size(), char(0xa5));
    const auto movie = loaded(movieOfPackets(packets, 2));
    QVERIFY(movie);
    playback::Player player(movie);
    // Four advances lead from frame 1 to frame 5, the last one before the damage.
    for (int frame = 2; frame <= 5; ++frame)
        player.advance();
    const QImage beforeDamage = picture(player, videoSize);
    player.advance();
    QCOMPARE(testsupport::comparePictures(picture(player, videoSize), beforeDamage, 0).outliers, 0);
    for (int frame = 7; frame <= int(packets.size()); ++frame)
        player.advance();
    // The damage must neither end the playing nor cost a frame: every packet counts as one frame
    // shown.
    QVERIFY(!player.failure());
    QCOMPARE(player.framesShown(), int(packets.size()));
}

// A recording in small: a still backdrop with a box moving along its top, shown 1:1 as ffmpeg's
// SWF muxer lays it out, or enlarged, with and without smoothing. Played on into one image, each
// frame repaints the blocks around the box alone, never the lower half, and gives the picture of a
// full paint.
void tst_VideoStage::onlyWhatThePictureChangedIsRepainted_data()
{
    QTest::addColumn<bool>("fromPackets");
    QTest::addColumn<bool>("smoothing");
    QTest::addColumn<QSize>("size");
    QTest::newRow("1:1") << false << false << QSize(160, 128);
    QTest::newRow("enlarged") << true << false << QSize(192, 192);
    QTest::newRow("enlarged, smoothed") << true << true << QSize(192, 192);
}

void tst_VideoStage::onlyWhatThePictureChangedIsRepainted()
{
    QFETCH(bool, fromPackets);
    QFETCH(bool, smoothing);
    QFETCH(QSize, size);
    // The enlarged rows wrap a 96 × 96 video in a stage of the same size and render it at 192 ×
    // 192, a factor of 2.
    const QSize source = fromPackets ? QSize(96, 96) : size;
    // The 8 × 8 box moves 3 pixels a frame at y = 4. At frame 20, n is 19 and x is 4 + 57 = 61,
    // still inside the narrowest source. The long key frame interval matters too, as a key frame
    // would code the whole picture again.
    const QStringList box = {
        "-f",
        "lavfi",
        "-i",
        QStringLiteral("color=c=0x3060a0:s=%1x%2:r=15:d=2").arg(source.width()).arg(source.height()),
        "-f",
        "lavfi",
        "-i",
        "color=c=red:s=8x8:r=15:d=2",
        "-filter_complex",
        "[0][1]overlay=x='4+n*3':y=4:shortest=1",
        "-c:v",
        "flv",
        "-g",
        "100"};
    const QByteArray bytes =
        fromPackets
            ? movieOfPackets(videoPackets(m_ffmpeg.make(QStringLiteral("box.flv"), box + QStringList{"-f", "flv"})), 2,
                             smoothing, source)
            : m_ffmpeg.make(QStringLiteral("box.swf"), box + QStringList{"-f", "swf"});
    const auto movie = loaded(bytes);
    QVERIFY2(movie, qPrintable(m_ffmpeg.lastError()));
    playback::Player played(movie);
    playback::Player fresh(movie);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so this first render has to fill it. The later ones
    // repaint only parts of it, and the rest must remain valid from here.
    played.render(image);
    for (int frame = 2; frame <= videoFrames; ++frame) {
        played.advance();
        // Both players take the same steps, so any difference in the pictures comes from the
        // partial repainting.
        fresh.advance();
        const QRegion repainted = played.render(image);
        const QRect changed = repainted.boundingRect();
        // An empty region would mean that the move of the box went unnoticed. The lower bound is
        // 64 for the 128 high image and 96 for the 192 high ones.
        QVERIFY2(!changed.isEmpty() && changed.bottom() < size.height() / 2,
                 qPrintable(QStringLiteral("frame %1 repainted %2,%3 %4x%5")
                                .arg(frame)
                                .arg(changed.x())
                                .arg(changed.y())
                                .arg(changed.width())
                                .arg(changed.height())));
        QCOMPARE(testsupport::comparePictures(image, picture(fresh, size), 0).outliers, 0);
    }
}

QTEST_MAIN(tst_VideoStage)
#include "tst_videostage.moc"
