// The writer against the reader: every header and tag MovieWriter and ActionWriter write reads back
// through the format layer as the values they were written from.

#include "swf/actionwriter.h"
#include "swf/bytewriter.h"
#include "swf/moviewriter.h"
#include "swf/records.h"

#include <QtTest>

#include <type_traits>
#include <variant>

using swf::ActionCode;
using swf::ActionWriter;
using swf::MovieWriter;
using swf::TagCode;

namespace {

// What a row wrote: the record, and the bytes it carries as they must read back (a script's bytecode,
// a sound's samples, a bitmap's pixels inflated), which the record's views cannot keep.
struct Written
{
    // Built by hand next to the writer call. Its raw byte members may stay empty, because the
    // comparison takes those bytes from data.
    swf::Record record;
    QByteArray data;
};

// The record kinds the writer writes, field by field.
void expectSame(const swf::NoRecord &, const swf::NoRecord &, const QByteArray &) {}

// QCOMPARE and QVERIFY return from the enclosing function on a mismatch, so these helpers return
// void and stop at the first field that differs. The return leaves only the helper, not the test
// that called it, so nothing that relies on the fields being equal may follow the call.
void expectSame(const swf::BackgroundColor &read, const swf::BackgroundColor &written, const QByteArray &)
{
    QCOMPARE(read.color, written.color);
}

void expectSame(const swf::FileAttributes &read, const swf::FileAttributes &written, const QByteArray &)
{
    QCOMPARE(read.useDirectBlit, written.useDirectBlit);
    QCOMPARE(read.useGpu, written.useGpu);
    QCOMPARE(read.hasMetadata, written.hasMetadata);
    QCOMPARE(read.actionScript3, written.actionScript3);
    QCOMPARE(read.useNetwork, written.useNetwork);
}

void expectSame(const swf::FrameLabel &read, const swf::FrameLabel &written, const QByteArray &)
{
    QCOMPARE(read.name, written.name);
    QCOMPARE(read.namedAnchor, written.namedAnchor);
}

void expectSame(const swf::DefineShape &read, const swf::DefineShape &written, const QByteArray &)
{
    QCOMPARE(read.id, written.id);
    QCOMPARE(read.version, written.version);
    // Equality is exact for both rectangles, so a shape whose tag has no edge bounds must still be
    // expected with the value the reader fills in, as square() does.
    QCOMPARE(read.bounds, written.bounds);
    QCOMPARE(read.edgeBounds, written.edgeBounds);
    QCOMPARE(read.usesFillWindingRule, written.usesFillWindingRule);
    QCOMPARE(read.usesNonScalingStrokes, written.usesNonScalingStrokes);
    QCOMPARE(read.usesScalingStrokes, written.usesScalingStrokes);
    QCOMPARE(read.shape.styles, written.shape.styles);
    // Compared with == inside QVERIFY, so a failure says only that the edge lists differ, not
    // where.
    QVERIFY(read.shape.records == written.shape.records);
}

void expectSame(const swf::DefineBitsLossless &read, const swf::DefineBitsLossless &written, const QByteArray &data)
{
    QCOMPARE(read.id, written.id);
    QCOMPARE(read.version, written.version);
    QCOMPARE(read.format, written.format);
    QCOMPARE(read.width, written.width);
    QCOMPARE(read.height, written.height);
    QCOMPARE(read.colorTableSize, written.colorTableSize);
    // The compressed bytes are never compared. Only the pixels they inflate to have to match, so a
    // change of compression level does not fail the row.
    const swf::Result<QByteArray> pixels = swf::inflateLossless(read);
    QVERIFY(pixels.ok());
    QCOMPARE(*pixels, data);
}

void expectSame(const swf::PlaceObject &read, const swf::PlaceObject &written, const QByteArray &)
{
    QCOMPARE(read.version, written.version);
    QCOMPARE(read.depth, written.depth);
    QCOMPARE(read.move, written.move);
    QCOMPARE(read.characterId, written.characterId);
    QCOMPARE(read.matrix, written.matrix);
    QCOMPARE(read.colorTransform, written.colorTransform);
    QCOMPARE(read.ratio, written.ratio);
    QCOMPARE(read.name, written.name);
    QCOMPARE(read.clipDepth, written.clipDepth);
    QCOMPARE(read.className, written.className);
    QCOMPARE(read.blendMode, written.blendMode);
    QCOMPARE(read.cacheAsBitmap, written.cacheAsBitmap);
    QCOMPARE(read.visible, written.visible);
    QCOMPARE(read.backgroundColor, written.backgroundColor);
    QCOMPARE(read.clipActions, written.clipActions);
    // Both sides must agree on having filters before the loop reaches into read.filters; a
    // mismatch returns here. When neither side has any, the loop condition is false at once.
    QCOMPARE(read.filters.has_value(), written.filters.has_value());
    for (size_t i = 0; written.filters && i < written.filters->size(); ++i) {
        QCOMPARE(read.filters->at(i).type, written.filters->at(i).type);
        QCOMPARE(read.filters->at(i).parameters, written.filters->at(i).parameters);
    }
}

void expectSame(const swf::RemoveObject &read, const swf::RemoveObject &written, const QByteArray &)
{
    QCOMPARE(read.version, written.version);
    QCOMPARE(read.characterId, written.characterId);
    QCOMPARE(read.depth, written.depth);
}

void expectSame(const swf::DoAction &read, const swf::DoAction &, const QByteArray &data)
{
    // The written record is left unnamed because its row passes an empty DoAction; the script to
    // compare with arrives as data.
    QCOMPARE(read.bytecode.toByteArray(), data);
}

void expectSame(const swf::DefineSprite &read, const swf::DefineSprite &written, const QByteArray &)
{
    // The child tags are not compared here. spritesHoldTheirTimeline checks them.
    QCOMPARE(read.id, written.id);
    QCOMPARE(read.declaredFrameCount, written.declaredFrameCount);
}

void expectSame(const swf::SoundStreamHead &read, const swf::SoundStreamHead &written, const QByteArray &)
{
    QCOMPARE(read.version, written.version);
    QCOMPARE(read.playback, written.playback);
    QCOMPARE(read.stream, written.stream);
    QCOMPARE(read.samplesPerBlock, written.samplesPerBlock);
    QCOMPARE(read.latencySeek, written.latencySeek);
}

void expectSame(const swf::SoundStreamBlock &read, const swf::SoundStreamBlock &, const QByteArray &data)
{
    QCOMPARE(read.data.toByteArray(), data);
}

void expectSame(const swf::DefineSound &read, const swf::DefineSound &written, const QByteArray &data)
{
    QCOMPARE(read.id, written.id);
    QCOMPARE(read.format, written.format);
    QCOMPARE(read.sampleCount, written.sampleCount);
    QCOMPARE(read.data.toByteArray(), data);
}

void expectSame(const swf::StartSound &read, const swf::StartSound &written, const QByteArray &)
{
    QCOMPARE(read.soundId, written.soundId);
    QCOMPARE(read.className, written.className);
    QCOMPARE(read.info.syncStop, written.info.syncStop);
    QCOMPARE(read.info.syncNoMultiple, written.info.syncNoMultiple);
    QCOMPARE(read.info.inPoint, written.info.inPoint);
    QCOMPARE(read.info.outPoint, written.info.outPoint);
    QCOMPARE(read.info.loopCount, written.info.loopCount);
    // This has to come before the loop: a different point count returns here, so the index into
    // read.info.envelope stays in range.
    QCOMPARE(read.info.envelope.size(), written.info.envelope.size());
    for (size_t i = 0; i < written.info.envelope.size(); ++i) {
        QCOMPARE(read.info.envelope[i].position44, written.info.envelope[i].position44);
        QCOMPARE(read.info.envelope[i].leftLevel, written.info.envelope[i].leftLevel);
        QCOMPARE(read.info.envelope[i].rightLevel, written.info.envelope[i].rightLevel);
    }
}

// The records the writer has no method for.
template <typename T> void expectSame(const T &, const T &, const QByteArray &)
{
    // std::visit in tagsRoundTrip instantiates its visitor for each alternative of swf::Record, so
    // each one needs a viable overload. A non-template overload wins over this template for the
    // same types, so a new overload above takes its record over without a change here.
    QFAIL("a row expects a record the writer does not write");
}

swf::FillStyle solid(swf::Rgba color)
{
    swf::FillStyle fill;
    fill.color = color;
    return fill;
}

// Builds the same shape for any version from 1 to 4, setting to non-default values only what that
// version's tag can store. Anything else would be lost in writing and fail the comparison. The ids
// run from 11 to 14.
swf::DefineShape square(int version)
{
    swf::DefineShape shape;
    shape.id = quint16(10 + version);
    shape.version = version;
    // The line is 40 wide, so half of it, 20, lies outside the 0 to 400 square: 0 - 20 = -20 and
    // 400 + 20 = 420.
    shape.bounds = {-20, 420, -20, 420};
    // Only DefineShape4 stores edge bounds. For the older versions the reader is expected to
    // report the shape bounds in their place.
    shape.edgeBounds = version == 4 ? swf::Rect{0, 400, 0, 400} : shape.bounds;
    shape.usesFillWindingRule = version == 4;
    shape.usesScalingStrokes = version == 4;
    // Shape tags before DefineShape3 store colours without alpha, so those versions must expect an
    // opaque 255. From version 3 on, 128 shows that the alpha byte survives.
    shape.shape.styles.fills = {solid({10, 20, 30, version >= 3 ? quint8(128) : quint8(255)})};
    swf::LineStyle line;
    line.width = 40;
    line.color = {1, 2, 3, 255};
    shape.shape.styles.lines = {line};
    swf::StyleChange start;
    start.moveTo = swf::Point{0, 0};
    // Style indices count from 1, and 0 means no style, so 1 picks the single fill and the single
    // line set above.
    start.fill1 = 1;
    start.line = 1;
    // Edges are relative to the current point, and a curve's anchor is relative to its control
    // point. The path goes (0,0), (400,0), (400,400), then through control (200,500) to (0,400),
    // and back to (0,0), so it closes.
    shape.shape.records = {start, swf::StraightEdge{400, 0}, swf::StraightEdge{0, 400},
                           swf::CurvedEdge{-200, 100, -200, -100}, swf::StraightEdge{0, -400}};
    return shape;
}

// The image is 3 by 2 pixels. The odd width matters for the colour-mapped format, whose rows are
// padded to a multiple of 4 bytes: 3 index bytes take up 4. A colorTableSize of 0 goes with
// formats that have no table.
swf::DefineBitsLossless lossless(int version, swf::LosslessFormat format, int colorTableSize)
{
    swf::DefineBitsLossless bitmap;
    bitmap.id = 20;
    bitmap.version = version;
    bitmap.format = format;
    bitmap.width = 3;
    bitmap.height = 2;
    bitmap.colorTableSize = colorTableSize;
    return bitmap;
}

// Gives repeatable bytes in which a lost, doubled or shifted byte shows up. The cast keeps the low
// 8 bits: 5, 42, 79 and so on, and at i = 7 the sum 264 becomes 8. As 37 is odd, the sequence
// repeats only after 256 bytes.
QByteArray pattern(qsizetype size)
{
    // Leaving the buffer uninitialised is fine because the loop writes every byte of it.
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(i * 37 + 5);
    return bytes;
}

// Sets only the version, which decides the tag, and the depth. The remaining fields keep their
// defaults until the caller sets them.
swf::PlaceObject placement(int version, quint16 depth)
{
    swf::PlaceObject place;
    place.version = version;
    place.depth = depth;
    return place;
}

swf::SoundFormat format(swf::SoundCompression compression, quint8 rateCode, bool is16Bit, bool stereo)
{
    return {compression, rateCode, is16Bit, stereo};
}

// The tag under test must be the first one in the movie, since tagsRoundTrip looks only at the
// front tag. Pass data for records whose bytes are compared apart from the record; for the others
// the default empty array is ignored.
void addRow(const char *name, const MovieWriter &movie, TagCode code, const swf::Record &record,
            const QByteArray &data = {})
{
    QTest::newRow(name) << movie.movie() << code << Written{record, data};
}

} // namespace

// Test columns hold their values through Qt's meta-type system, which has to know these types. The
// macro specialises a global template, so it must stand outside the unnamed namespace, even for
// Written, which is declared inside it.
Q_DECLARE_METATYPE(swf::Compression)
Q_DECLARE_METATYPE(swf::Rect)
Q_DECLARE_METATYPE(swf::TagCode)
Q_DECLARE_METATYPE(Written)

class tst_SwfWriter : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls a slot ending in _data first, then runs the slot of the same name once per
    // row. The column names and types here must match the QFETCH lines there.
    void headerRoundTrips_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<swf::Rect>("stage");
        QTest::addColumn<int>("frameRate8_8");
        QTest::addColumn<int>("frames");
        QTest::addColumn<swf::Compression>("compression");
        // SWF measures in twips, 20 to a pixel, so this stage is 640 by 480 pixels.
        const swf::Rect stage{0, 640 * 20, 0, 480 * 20};
        QTest::newRow("FWS") << 10 << stage << 15 * 256 << 2 << swf::Compression::None;
        QTest::newRow("CWS") << 6 << stage << 12 * 256 << 3 << swf::Compression::Zlib;
        QTest::newRow("ZWS") << 13 << stage << 30 * 256 << 1 << swf::Compression::Lzma;
        // The rate is 8.8 fixed point: 0x0C80 is 3200, and 3200 / 256 = 12.5 frames per second.
        // With 0 frames the movie holds no ShowFrame at all.
        QTest::newRow("fractional rate, no frame") << 8 << stage << 0x0C80 << 0 << swf::Compression::None;
        QTest::newRow("stage off the origin")
            << 1 << swf::Rect{-200, 11000, 40, 8000} << 256 << 1 << swf::Compression::None;
        // 255 and 0xFFFF are the largest values the 8-bit version and the 16-bit rate can hold.
        QTest::newRow("empty stage") << 255 << swf::Rect{} << 0xFFFF << 1 << swf::Compression::Zlib;
    }
    void headerRoundTrips()
    {
        QFETCH(int, version);
        QFETCH(swf::Rect, stage);
        QFETCH(int, frameRate8_8);
        QFETCH(int, frames);
        QFETCH(swf::Compression, compression);
        // The int columns are narrowed here, so a row above 255 or 0xFFFF would wrap and then fail
        // the comparisons below.
        MovieWriter writer(quint8(version), stage, quint16(frameRate8_8));
        for (int frame = 0; frame < frames; ++frame)
            writer.showFrame();
        const QByteArray file = writer.movie(compression);
        const swf::Result<swf::Movie> movie = swf::parseMovie(file);
        QVERIFY(movie.ok());
        QVERIFY(movie->warnings.empty());
        QCOMPARE(movie->header.compression, compression);
        QCOMPARE(movie->header.version, version);
        QCOMPARE(movie->header.stage, stage);
        QCOMPARE(movie->header.frameRate8_8, frameRate8_8);
        QCOMPARE(movie->header.declaredFrameCount, frames);
        // The SWF length field counts the uncompressed file, header included. It is therefore
        // checked against the data the reader holds and not against file.size(), which is smaller
        // or larger for the CWS and ZWS rows.
        QCOMPARE(qsizetype(movie->header.declaredLength), movie->data.size());
        QCOMPARE(movie->frameCount(), frames);
        // The test never calls end(), so the closing End tag has to come from movie() itself. In
        // the row with no frames it is the only tag.
        QCOMPARE(movie->tags.back().code, TagCode::End);
    }

    void headerClaimsCanBeOverridden()
    {
        // One real frame is written while the header claims 5 frames and 1000 bytes. Parsing must
        // still succeed, keep the claimed numbers and count the frames itself.
        const QByteArray file = MovieWriter().showFrame().declareFrameCount(5).declareLength(1000).movie();
        const swf::Result<swf::Movie> movie = swf::parseMovie(file);
        QVERIFY(movie.ok());
        QCOMPARE(movie->header.declaredFrameCount, 5);
        QCOMPARE(movie->header.declaredLength, 1000u);
        QCOMPARE(movie->frameCount(), 1);
        // Checked before the two entries are indexed. Their order is part of the expectation:
        // length first, then frame count.
        QCOMPARE(movie->warnings.size(), 2u);
        QCOMPARE(movie->warnings[0].code, swf::WarningCode::LengthMismatch);
        QCOMPARE(movie->warnings[1].code, swf::WarningCode::FrameCountMismatch);
    }

    void tagHeadersAreShortUnlessTheBodyNeedsALongOne_data()
    {
        QTest::addColumn<int>("bodySize");
        QTest::addColumn<bool>("askedForLong");
        QTest::addColumn<bool>("longHeader");
        // A short tag header has 6 bits for the length, and the value 63 marks a long header with
        // a 32-bit length after it. So 62 is the largest short body, and 63 bytes already need the
        // long form.
        QTest::newRow("empty") << 0 << false << false;
        QTest::newRow("62 bytes") << 62 << false << false;
        QTest::newRow("63 bytes") << 63 << false << true;
        QTest::newRow("70 000 bytes") << 70000 << false << true;
        QTest::newRow("short body, long on request") << 4 << true << true;
    }
    void tagHeadersAreShortUnlessTheBodyNeedsALongOne()
    {
        QFETCH(int, bodySize);
        QFETCH(bool, askedForLong);
        QFETCH(bool, longHeader);
        const QByteArray body = pattern(bodySize);
        const swf::Result<swf::Movie> movie = swf::parseMovie(MovieWriter().tag(700, body, askedForLong).movie());
        QVERIFY(movie.ok());
        QVERIFY(movie->warnings.empty());
        // The second tag is the End that movie() appends.
        QCOMPARE(movie->tags.size(), 2u);
        QCOMPARE(movie->tags[0].rawCode(), 700);
        QCOMPARE(movie->tags[0].longHeader, longHeader);
        QCOMPARE(movie->tags[0].body.toByteArray(), body);
    }

    void tagsRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("movie");
        QTest::addColumn<TagCode>("code");
        QTest::addColumn<Written>("written");

        addRow("ShowFrame", MovieWriter().showFrame(), TagCode::ShowFrame, swf::NoRecord{});
        addRow("End", MovieWriter().end(), TagCode::End, swf::NoRecord{});
        addRow("SetBackgroundColor", MovieWriter().setBackgroundColor({0x10, 0x20, 0x30, 255}),
               TagCode::SetBackgroundColor, swf::BackgroundColor{{0x10, 0x20, 0x30, 255}});
        // In the FileAttributes flags 0x08 is ActionScript 3 and 0x01 is network use, which gives
        // the last two fields as true.
        addRow("FileAttributes", MovieWriter().fileAttributes(0x08 | 0x01), TagCode::FileAttributes,
               swf::FileAttributes{false, false, false, true, true});
        addRow("FrameLabel", MovieWriter().frameLabel(QStringLiteral("menú")), TagCode::FrameLabel,
               swf::FrameLabel{QStringLiteral("menú"), false});
        addRow("FrameLabel, named anchor", MovieWriter().frameLabel(QStringLiteral("inicio"), true),
               TagCode::FrameLabel, swf::FrameLabel{QStringLiteral("inicio"), true});

        // Indexed by version - 1, so the order must follow the shape versions.
        constexpr TagCode shapeCodes[] = {TagCode::DefineShape, TagCode::DefineShape2, TagCode::DefineShape3,
                                          TagCode::DefineShape4};
        for (int version = 1; version <= 4; ++version)
            addRow(qPrintable(swf::tagName(quint16(shapeCodes[version - 1]))),
                   MovieWriter().defineShape(square(version)), shapeCodes[version - 1], square(version));

        const auto rgb32 = lossless(1, swf::LosslessFormat::Rgb32, 0);
        const auto mapped = lossless(2, swf::LosslessFormat::ColorMapped8, 5);
        // The sizes come from the records themselves, so the pixel data always fits the dimensions
        // and table size set in lossless().
        const QByteArray rgb32Pixels = pattern(rgb32.inflatedSize());
        const QByteArray mappedPixels = pattern(mapped.inflatedSize());
        addRow("DefineBitsLossless XRGB", MovieWriter().defineBitsLossless(rgb32, rgb32Pixels),
               TagCode::DefineBitsLossless, rgb32, rgb32Pixels);
        addRow("DefineBitsLossless2 colour-mapped", MovieWriter().defineBitsLossless(mapped, mappedPixels),
               TagCode::DefineBitsLossless2, mapped, mappedPixels);

        swf::PlaceObject first = placement(1, 3);
        first.characterId = 11;
        // Matrix factors here and below are sums of powers of two, such as 0.5 and 0.25, so 16.16
        // fixed point stores them exactly and the comparison needs no tolerance.
        first.matrix = swf::Matrix{2, 0, 0, 0.5, -100, 300};
        // Multipliers are 8.8 fixed point, so 256 leaves a channel alone and 128 halves it. The
        // first PlaceObject tag stores no alpha terms, so alpha stays at 256 and 0 here; the
        // PlaceObject2 row below uses 64 and 10.
        first.colorTransform = swf::ColorTransform{128, 256, 256, 256, 0, -20, 10, 0};
        addRow("PlaceObject", MovieWriter().placeObject(first), TagCode::PlaceObject, first);
        swf::PlaceObject second = placement(2, 4);
        second.move = true;
        second.characterId = 12;
        second.matrix = swf::Matrix{1, 0.25, -0.25, 1, 20, 40};
        second.colorTransform = swf::ColorTransform{256, 256, 256, 64, 0, 0, 0, 10};
        second.ratio = 300;
        second.name = QStringLiteral("botón");
        second.clipDepth = 9;
        // The size is given because the bytes start with a zero, at which a view made from the
        // literal alone would end.
        second.clipActions = QByteArrayView("\x00\x00\x01\x00\x00\x00", 6);
        addRow("PlaceObject2", MovieWriter().placeObject(second), TagCode::PlaceObject2, second);
        swf::PlaceObject third = placement(3, 5);
        third.className = QStringLiteral("flash.display.Sprite");
        third.blendMode = swf::BlendMode::Multiply;
        // Blur parameters take exactly 9 bytes in the format, two 4-byte radii and one byte for
        // the passes, so the filler text must keep that length.
        third.filters = std::vector<swf::Filter>{{swf::FilterType::Blur, QByteArrayView("123456789")}};
        third.cacheAsBitmap = true;
        third.visible = false;
        third.backgroundColor = swf::Rgba{1, 2, 3, 4};
        addRow("PlaceObject3", MovieWriter().placeObject(third), TagCode::PlaceObject3, third);
        addRow("RemoveObject", MovieWriter().removeObject(11, 3), TagCode::RemoveObject, swf::RemoveObject{1, 11, 3});
        // RemoveObject2 stores only a depth, so no character id may come back.
        addRow("RemoveObject2", MovieWriter().removeObject2(4), TagCode::RemoveObject2,
               swf::RemoveObject{2, std::nullopt, 4});

        const QByteArray script = ActionWriter().gotoFrame(2).play().end().data();
        addRow("DoAction", MovieWriter().doAction(script), TagCode::DoAction, swf::DoAction{}, script);
        addRow("DefineSprite", MovieWriter().defineSprite(30, 2, MovieWriter().showFrame().showFrame()),
               TagCode::DefineSprite, swf::DefineSprite{30, 2});

        const swf::SoundStreamHead pcm{1, format(swf::SoundCompression::UncompressedLittleEndian, 3, true, false),
                                       format(swf::SoundCompression::UncompressedLittleEndian, 3, true, false), 2940,
                                       std::nullopt};
        addRow("SoundStreamHead", MovieWriter().soundStreamHead(pcm), TagCode::SoundStreamHead, pcm);
        // The format stores a latency only for MP3 streams, which is why the PCM row expects none.
        // The negative value checks that it is read as signed.
        const swf::SoundStreamHead mp3{2, format(swf::SoundCompression::UncompressedNativeEndian, 2, true, true),
                                       format(swf::SoundCompression::Mp3, 2, true, true), 1152, -529};
        addRow("SoundStreamHead2, MP3 latency", MovieWriter().soundStreamHead(mp3), TagCode::SoundStreamHead2, mp3);
        const QByteArray samples = pattern(100);
        addRow("SoundStreamBlock", MovieWriter().soundStreamBlock(samples), TagCode::SoundStreamBlock,
               swf::SoundStreamBlock{}, samples);
        swf::DefineSound sound{40, format(swf::SoundCompression::Adpcm, 1, true, true), 25, samples};
        // The movie must be written before sound.data is cleared below. The expected record then
        // holds no samples, and the comparison takes them from the data argument.
        const MovieWriter soundMovie = MovieWriter().defineSound(sound);
        sound.data = {};
        addRow("DefineSound", soundMovie, TagCode::DefineSound, sound, samples);
        // The envelope fades from left to right over 44100 samples, one second at 44.1 kHz. The
        // full level, 32768, does not fit a signed 16-bit number, so it also checks that levels
        // are read as unsigned.
        const swf::StartSound byId{40, {}, {true, true, 100, 4000, 3, {{0, 32768, 0}, {44100, 0, 32768}}}};
        addRow("StartSound, every info field", MovieWriter().startSound(byId), TagCode::StartSound, byId);
        // A class name without an id makes the same startSound() call write StartSound2.
        const swf::StartSound byClass{std::nullopt, QStringLiteral("Tono"), {}};
        addRow("StartSound2", MovieWriter().startSound(byClass), TagCode::StartSound2, byClass);
    }
    void tagsRoundTrip()
    {
        QFETCH(QByteArray, movie);
        QFETCH(TagCode, code);
        QFETCH(Written, written);
        const swf::Result<swf::Movie> parsed = swf::parseMovie(movie);
        QVERIFY(parsed.ok());
        QVERIFY(parsed->warnings.empty());
        const swf::Tag &tag = parsed->tags.front();
        QCOMPARE(tag.code, code);
        const swf::Result<swf::Record> read = swf::decodeRecord(tag);
        // The conditional keeps error() from being called on a result that succeeded.
        QVERIFY2(read.ok(), read.ok() ? "" : qPrintable(read.error().detail));
        // Must come before the visit: std::get throws if the record read holds another alternative
        // than the one written.
        QCOMPARE(read->index(), written.record.index());
        std::visit(
            [&](const auto &record) {
                // The visitor's parameter type comes from the written record. It selects both the
                // alternative taken from the read record and the expectSame overload.
                expectSame(std::get<std::decay_t<decltype(record)>>(read.value()), record, written.data);
            },
            written.record);
    }

    void spritesHoldTheirTimeline_data()
    {
        QTest::addColumn<bool>("timelineEnds");
        QTest::newRow("End added") << false;
        QTest::newRow("End of its own") << true;
    }
    void spritesHoldTheirTimeline()
    {
        QFETCH(bool, timelineEnds);
        swf::PlaceObject place = placement(2, 1);
        place.characterId = 5;
        MovieWriter timeline;
        timeline.placeObject(place).frameLabel(QStringLiteral("dentro")).showFrame();
        if (timelineEnds)
            timeline.end();
        const swf::Result<swf::Movie> movie = swf::parseMovie(MovieWriter().defineSprite(6, 1, timeline).movie());
        QVERIFY(movie.ok());
        QVERIFY(movie->warnings.empty());
        std::vector<TagCode> codes;
        for (const swf::Tag &child : movie->tags.front().children)
            codes.push_back(child.code);
        // Both rows must give this list, so defineSprite() adds an End only where the timeline
        // lacks one. The inner parentheses keep the commas from splitting the macro's arguments.
        QCOMPARE(codes,
                 (std::vector<TagCode>{TagCode::PlaceObject2, TagCode::FrameLabel, TagCode::ShowFrame, TagCode::End}));
        QCOMPARE(swf::decodePlaceObject(movie->tags.front().children[0])->characterId, 5);
        // The sprite's ShowFrame belongs to its own timeline. The main timeline has none, so the
        // movie counts 0 frames.
        QCOMPARE(movie->frameCount(), 0);
    }

    void actionsRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("bytecode");
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<QList<QByteArray>>("payloads");
        // Action codes below 0x80 are a single byte with no length or payload, hence the empty
        // payloads.
        QTest::newRow("timeline control")
            << ActionWriter().stop().play().nextFrame().prevFrame().end().data()
            << QList<int>{0x07, 0x06, 0x04, 0x05, 0} << QList<QByteArray>{{}, {}, {}, {}, {}};
        // The frame number is little-endian, so 0x1234 becomes 34 12. Payloads with zero bytes
        // need an explicit size, or the QByteArray would stop at the first zero.
        QTest::newRow("GotoFrame and GotoLabel")
            << ActionWriter().gotoFrame(0x1234).gotoLabel(QStringLiteral("fin")).data() << QList<int>{0x81, 0x8C}
            << QList<QByteArray>{"\x34\x12", QByteArray("fin\0", 4)};
        QTest::newRow("GetUrl") << ActionWriter().getUrl(QStringLiteral("a.swf"), QStringLiteral("_level1")).data()
                                << QList<int>{0x83} << QList<QByteArray>{QByteArray("a.swf\0_level1\0", 14)};
        // Each string is a type byte 0, its UTF-8 bytes and a closing zero. With ñ taking two
        // bytes, that is 3 + 4 = 7 bytes in a single Push record.
        QTest::newRow("one Push, two strings")
            << ActionWriter().pushStrings({QStringLiteral("x"), QStringLiteral("ñ")}).data() << QList<int>{0x96}
            << QList<QByteArray>{QByteArray("\0x\0\0\xc3\xb1\0", 7)};
        // The payload ends with the body size, 7: the Push takes 1 code byte, 2 length bytes and 3
        // payload bytes, and Trace takes 1. The body is not part of the payload, so its actions
        // follow as records of their own.
        QTest::newRow("DefineFunction, then its body")
            << ActionWriter()
                   .defineFunction(QStringLiteral("f"), {QStringLiteral("a")},
                                   ActionWriter().pushString(QStringLiteral("a")).simple(ActionCode::Trace))
                   .end()
                   .data()
            << QList<int>{0x9B, 0x96, 0x26, 0}
            << QList<QByteArray>{QByteArray("f\0\x01\0a\0\x07\0", 8), QByteArray("\0a\0", 3), {}, {}};
        QTest::newRow("codes the format does not define") << ActionWriter().simple(0x70).record(0xC0, "xy").data()
                                                          << QList<int>{0x70, 0xC0} << QList<QByteArray>{{}, "xy"};
    }
    void actionsRoundTrip()
    {
        QFETCH(QByteArray, bytecode);
        QFETCH(QList<int>, codes);
        QFETCH(QList<QByteArray>, payloads);
        const swf::Result<std::vector<swf::ActionRecord>> records = swf::decodeActionRecords(bytecode);
        QVERIFY(records.ok());
        QList<int> readCodes;
        QList<QByteArray> readPayloads;
        for (const swf::ActionRecord &record : *records) {
            readCodes.append(record.rawCode());
            readPayloads.append(record.payload.toByteArray());
        }
        // Codes are compared before payloads, so a decoder that lost its place fails on the record
        // sequence first.
        QCOMPARE(readCodes, codes);
        QCOMPARE(readPayloads, payloads);
    }
};

// QTEST_MAIN supplies main(). The .moc include below is needed because the Q_OBJECT class is
// declared in a source file and not in a header.
QTEST_MAIN(tst_SwfWriter)
#include "tst_swfwriter.moc"
