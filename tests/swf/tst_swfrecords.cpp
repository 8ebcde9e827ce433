// Record decoding: each record kind against fixtures made with MovieWriter or written byte by byte.

#include "swf/actionwriter.h"
#include "swf/bytereader.h"
#include "swf/bytewriter.h"
#include "swf/compress.h"
#include "swf/moviewriter.h"
#include "swf/records.h"
#include "tests/swf/fixtures.h"

#include <QtTest>

#include <set>

using swf::ActionWriter;
using swf::ByteWriter;
using swf::MovieWriter;
using swf::TagCode;

// Qt Test columns carry their values as QVariant, so a type used in addColumn and QFETCH has to be
// known to the meta-type system. A new data column of another swf type needs its own line here.
Q_DECLARE_METATYPE(swf::Matrix)
Q_DECLARE_METATYPE(swf::ColorTransform)
Q_DECLARE_METATYPE(swf::FillStyle)
Q_DECLARE_METATYPE(swf::PlaceObject)
Q_DECLARE_METATYPE(swf::FilterParameters)
Q_DECLARE_METATYPE(swf::LosslessFormat)
Q_DECLARE_METATYPE(swf::ErrorCode)
Q_DECLARE_METATYPE(std::vector<int>)

namespace {

// A movie holding one tag, so the tag's body lives as long as the movie.
struct OneTag
{
    // Owns what tag() refers to: a reference from tag(), and anything decoded from it that still
    // points into the body, is good only while this object exists. Tests therefore keep the OneTag
    // in a named local.
    swf::Movie movie;
    const swf::Tag &tag() const { return movie.tags.front(); }
};

// The body is wrapped in a complete movie and parsed back, so the decoder under test gets a tag
// that came through the real tag reader. A malformed body is fine here, since only the tag level
// has to parse for value() to have something to return.
OneTag oneTag(TagCode code, const QByteArray &body)
{
    return {swf::parseMovie(MovieWriter().tag(code, body).movie()).value()};
}

// Parsed on the first call and kept until the program ends, so tests can hold references to its
// tags and data decoded from them without keeping a movie of their own.
const swf::Movie &everyRecord()
{
    static const swf::Movie movie = swf::parseMovie(swffixtures::everyRecord()).value();
    return movie;
}

// Looks at the top level only, not in the children of a tag, and returns the first match in file
// order. The fixture must hold a tag of this code there, because the search result is dereferenced
// directly.
const swf::Tag &firstTag(TagCode code)
{
    const auto &tags = everyRecord().tags;
    return *std::find_if(tags.begin(), tags.end(), [code](const swf::Tag &tag) { return tag.code == code; });
}

// Goes through the general decodeRecord and then picks T, so it also checks that the tag code
// leads to the expected record type; another type makes std::get throw. A function that returns a
// value can't use QVERIFY, which returns without one, so a decoding error stops the whole program
// through qFatal.
template <typename T> T decoded(const swf::Tag &tag)
{
    const swf::Result<swf::Record> record = swf::decodeRecord(tag);
    if (!record)
        qFatal("%s: %s", qPrintable(swf::tagName(tag.rawCode())), qPrintable(record.error().detail));
    return std::get<T>(record.value());
}

// Sets the colour alone and leaves the type at the default of FillStyle.
swf::FillStyle solid(swf::Rgba color)
{
    swf::FillStyle fill;
    fill.color = color;
    return fill;
}

// The matrix values are binary fractions, such as 0.125 = 8192/65536, so 16.16 fixed point holds
// them exactly and the tests can compare with ==. The three colours are opaque, which lets the
// same gradient pass through shape versions that store no alpha.
swf::FillStyle gradientFill(swf::FillType type)
{
    swf::FillStyle fill;
    fill.type = type;
    fill.matrix.scaleX = 0.5;
    fill.matrix.scaleY = 0.25;
    fill.matrix.rotateSkew0 = 0.125;
    fill.matrix.translateX = 100;
    fill.gradient.spread = swf::SpreadMode::Repeat;
    fill.gradient.records = {{0, {255, 0, 0, 255}}, {128, {0, 255, 0, 255}}, {255, {0, 0, 255, 255}}};
    // Only the focal type stores a focal point. Set on another type it would be lost in writing,
    // and the comparison after reading back would fail.
    if (type == swf::FillType::FocalRadialGradient)
        fill.focalPoint = 0.75;
    return fill;
}

// A scale of 20 draws one bitmap pixel as 20 twips, which is one pixel on the stage.
swf::FillStyle bitmapFill(swf::FillType type)
{
    swf::FillStyle fill;
    fill.type = type;
    fill.bitmapId = 42;
    fill.matrix.scaleX = 20;
    fill.matrix.scaleY = 20;
    return fill;
}

// Draws a closed outline with one curved side, then switches styles halfway through the records.
// From (-100, -100) the edges lead to (100, -100), (100, 100), by the curve to (-100, 100), and
// back to the start. Line and replacement colours are opaque, so they survive in the versions
// without alpha as well.
swf::Shape squareWith(const swf::FillStyle &fill)
{
    swf::Shape shape;
    shape.styles.fills = {fill};
    shape.styles.lines = {swf::LineStyle{}};
    shape.styles.lines[0].width = 20;
    shape.styles.lines[0].color = {9, 8, 7, 255};
    swf::StyleChange start;
    start.moveTo = swf::Point{-100, -100};
    // Style indices count from 1, and 0 means no style. Index 1 is the fill passed in, and the
    // line index 1 is the one line style set above.
    start.fill0 = 1;
    start.line = 1;
    swf::StyleChange restyle;
    // New styles replace the lists in force, so the indices that follow refer to them. fill1 = 2
    // exists only in the new list, as the first one holds a single fill, and line = 0 fits the
    // new, empty line list.
    restyle.newStyles = swf::ShapeStyles{{solid({1, 1, 1, 255}), solid({2, 2, 2, 255})}, {}};
    restyle.fill1 = 2;
    restyle.line = 0;
    // The last edge is there for its size: -65535 needs 17 bits as a signed number, the widest an
    // edge record can hold.
    shape.records = {start,
                     swf::StraightEdge{200, 0},
                     swf::StraightEdge{0, 200},
                     swf::CurvedEdge{-100, 50, -100, -50},
                     swf::StraightEdge{0, -200},
                     restyle,
                     swf::StraightEdge{-65535, 3}};
    return shape;
}

} // namespace

// Most slots follow one of two paths: a struct is written with MovieWriter, parsed and decoded,
// then compared with the original, or a body is written field by field so that the expected values
// don't depend on the writer's idea of the record. Others read tags of the shared fixture through
// firstTag and decoded. Slots ending in _data supply the rows for the slot of the same name. Many
// decoded records point into the movie's bytes, so the movie stays in a local until the last
// check.
class tst_SwfRecords : public QObject
{
    Q_OBJECT

private slots:
    // 0x78 starts with the five bits 01111, so each of the four fields is 15 bits wide: 5 + 4 * 15
    // = 65 bits, which take 9 bytes with padding. The fields are 0, 11000, 0 and 8000, in twips of
    // 1/20 pixel, giving 550 by 400. The position check makes sure that the padding bits count as
    // read.
    void readsTheStageRectOfA550By400Movie()
    {
        swf::ByteReader reader(QByteArrayView("\x78\x00\x05\x5f\x00\x00\x0f\xa0\x00", 9));
        QCOMPARE(swf::readRect(reader), (swf::Rect{0, 11000, 0, 8000}));
        QVERIFY(reader.ok());
        QCOMPARE(reader.position(), 9);
    }

    // The top bit of the field is its sign, whatever the width. From 0xe0 three bits are 111, or
    // -1; from 0x80 they are 100, or -4. The 17-bit row crosses byte borders, and the 32-bit row
    // fills the whole int. A width of 0 gives 0 and takes no input, so it succeeds even on an
    // empty array.
    void signedBitFieldsExtendTheirSign_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("value");
        QTest::newRow("3 bits -1") << QByteArray("\xe0") << 3 << -1;
        QTest::newRow("3 bits 3") << QByteArray("\x60") << 3 << 3;
        QTest::newRow("3 bits -4") << QByteArray("\x80") << 3 << -4;
        // The length is passed because the bytes contain NULs, where the constructor would
        // otherwise stop.
        QTest::newRow("17 bits -65536") << QByteArray("\x80\x00\x00", 3) << 17 << -65536;
        QTest::newRow("32 bits -2") << QByteArray("\xff\xff\xff\xfe") << 32 << -2;
        QTest::newRow("0 bits") << QByteArray() << 0 << 0;
    }
    void signedBitFieldsExtendTheirSign()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, bits);
        QFETCH(int, value);
        swf::ByteReader reader(bytes);
        QCOMPARE(reader.sbits(bits), value);
        QVERIFY(reader.ok());
    }

    // Failure sticks. u16 takes two bytes in little-endian order, and u32 then finds one byte
    // where it needs four. From there on the reader gives zeros and reports nothing remaining,
    // though the third byte was not consumed by a successful read. This lets decoders read a run
    // of fields and check ok() once. Running out of data is kept apart from rejected(), which
    // stays false.
    void readsPastTheEndFailAndGiveZeros()
    {
        swf::ByteReader reader(QByteArrayView("\x01\x02\x03", 3));
        QCOMPARE(reader.u16(), 0x0201);
        QCOMPARE(reader.u32(), 0u);
        QVERIFY(!reader.ok());
        QCOMPARE(reader.u8(), 0);
        QCOMPARE(reader.remaining(), 0);
        QVERIFY(!reader.rejected());
    }

    // Strings end at a NUL and carry no encoding mark. Bytes that are valid UTF-8 are taken as
    // such; 0xfa before the NUL is not, so that row has to come out as Latin-1. Without a NUL the
    // read fails and gives an empty string instead of the partial text.
    void decodesStrings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::newRow("ASCII") << QByteArray("fin\0", 4) << QStringLiteral("fin") << true;
        QTest::newRow("UTF-8") << QByteArray("Reproducci\xc3\xb3n\0", 14) << QStringLiteral("Reproducción") << true;
        QTest::newRow("Latin-1 of old movies") << QByteArray("Men\xfa\0", 5) << QStringLiteral("Menú") << true;
        QTest::newRow("stops at the first NUL") << QByteArray("a\0b\0", 4) << QStringLiteral("a") << true;
        QTest::newRow("no NUL") << QByteArray("abc") << QString() << false;
    }
    void decodesStrings()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(bool, ok);
        swf::ByteReader reader(bytes);
        QCOMPARE(reader.string(), text);
        QCOMPARE(reader.ok(), ok);
    }

    // Scale and skew are 16.16 fixed point, so each value here is a whole multiple of 1/65536 and
    // must come back exactly: 3277/65536 is the nearest step to 1/20, and 0.70709228515625 is
    // 46340/65536. The last row takes the smallest step, and translations at both ends of a 31-bit
    // signed field, -0x40000000 and 0x3FFFFFFF.
    void matrixRoundTrips_data()
    {
        QTest::addColumn<swf::Matrix>("matrix");
        QTest::newRow("identity") << swf::Matrix{};
        QTest::newRow("tile at 1:20") << swf::Matrix{20, 0, 0, 20, 1280, -640};
        QTest::newRow("pixel stage") << swf::Matrix{3277.0 / 65536, 0, 0, 3277.0 / 65536, 0, 0};
        QTest::newRow("rotation") << swf::Matrix{
            0.70709228515625, -0.70709228515625, 0.70709228515625, 0.70709228515625, -5, 7};
        QTest::newRow("finest step") << swf::Matrix{1.0 / 65536, 1, -1.0 / 65536, -3, 0x3FFFFFFF, -0x40000000};
    }
    void matrixRoundTrips()
    {
        QFETCH(swf::Matrix, matrix);
        const QByteArray bytes = ByteWriter().matrix(matrix).data();
        swf::ByteReader reader(bytes);
        QCOMPARE(swf::readMatrix(reader), matrix);
        QVERIFY(reader.ok());
        // Catches a writer and reader that agree on the values but not on the length, which would
        // shift whatever follows a matrix.
        QVERIFY(reader.atEnd());
    }

    // Multipliers are in 1/256, so 256 leaves a channel as it is. Multiply and add terms are
    // optional groups in the record, and the "add terms only" row makes sure that the second group
    // is read when the first is absent. The row without alpha expects an alpha multiplier of 256
    // and an add term of 0, since the short form has no room for other values.
    void colorTransformsKeepTheirAddTerms_data()
    {
        QTest::addColumn<swf::ColorTransform>("transform");
        QTest::addColumn<bool>("withAlpha");
        QTest::newRow("identity") << swf::ColorTransform{} << true;
        QTest::newRow("half alpha") << swf::ColorTransform{256, 256, 256, 128, 0, 0, 0, 0} << true;
        QTest::newRow("add terms only") << swf::ColorTransform{256, 256, 256, 256, 255, -255, 10, -20} << true;
        QTest::newRow("both") << swf::ColorTransform{-256, 512, 0, 300, 1, 2, 3, 4} << true;
        QTest::newRow("CXFORM keeps alpha") << swf::ColorTransform{100, 200, 300, 256, -1, -2, -3, 0} << false;
    }
    void colorTransformsKeepTheirAddTerms()
    {
        QFETCH(swf::ColorTransform, transform);
        QFETCH(bool, withAlpha);
        const QByteArray bytes = ByteWriter().colorTransform(transform, withAlpha).data();
        swf::ByteReader reader(bytes);
        QCOMPARE(withAlpha ? swf::readColorTransformWithAlpha(reader) : swf::readColorTransform(reader), transform);
        QVERIFY(reader.ok());
    }

    // Gives 8 rows for each of the 4 versions: one solid fill, three gradients and four bitmap
    // fills. Versions 1 and 2 store colours without alpha and read them as opaque, so the solid
    // row asks for alpha 40 only from version 3 on.
    void shapesDecodeStylesAndEdges_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<swf::FillStyle>("fill");
        for (int version = 1; version <= 4; ++version) {
            const swf::Rgba color{10, 20, 30, version >= 3 ? quint8(40) : quint8(255)};
            QTest::addRow("DefineShape%d solid", version) << version << solid(color);
            for (auto type :
                 {swf::FillType::LinearGradient, swf::FillType::RadialGradient, swf::FillType::FocalRadialGradient})
                QTest::addRow("DefineShape%d gradient 0x%x", version, int(type)) << version << gradientFill(type);
            for (auto type : {swf::FillType::RepeatingBitmap, swf::FillType::ClippedBitmap,
                              swf::FillType::NonSmoothedRepeatingBitmap, swf::FillType::NonSmoothedClippedBitmap})
                QTest::addRow("DefineShape%d bitmap 0x%x", version, int(type)) << version << bitmapFill(type);
        }
    }
    // Writes a shape and expects an equal one back. The fields that only version 4 stores are
    // given the value a reader must supply for older versions: the edge bounds repeat the bounds,
    // and the winding rule flag is off.
    void shapesDecodeStylesAndEdges()
    {
        QFETCH(int, version);
        QFETCH(swf::FillStyle, fill);
        swf::DefineShape shape;
        shape.id = 77;
        shape.version = version;
        shape.bounds = {-100, 100, -100, 100};
        shape.edgeBounds = version == 4 ? swf::Rect{-90, 90, -90, 90} : shape.bounds;
        shape.usesFillWindingRule = version == 4;
        shape.shape = squareWith(fill);
        const swf::Result<swf::Movie> movie = swf::parseMovie(MovieWriter().defineShape(shape).movie());
        const swf::Result<swf::DefineShape> read = swf::decodeDefineShape(movie->tags.front());
        QVERIFY(read.ok());
        QCOMPARE(read->version, version);
        QCOMPARE(read->id, 77);
        QCOMPARE(read->edgeBounds, shape.edgeBounds);
        QCOMPARE(read->usesFillWindingRule, version == 4);
        QCOMPARE(read->shape.styles.fills, shape.shape.styles.fills);
        QCOMPARE(read->shape.styles.lines, shape.shape.styles.lines);
        // The sizes are compared first, so that indexing by the original's count stays inside the
        // decoded list.
        QCOMPARE(read->shape.records.size(), shape.shape.records.size());
        // Records are checked one at a time so that a failure names the index of the differing
        // record.
        for (size_t i = 0; i < shape.shape.records.size(); ++i)
            QVERIFY2(read->shape.records[i] == shape.shape.records[i], qPrintable(QString::number(i)));
    }

    // The style count is one byte, and from version 2 on the value 255 announces a 16-bit count
    // after it. So 254 is a plain count, 255 already needs the long form because the byte is taken
    // as the marker, and 300 doesn't fit in a byte at all.
    void styleCountsExtendFromDefineShape2_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("fills");
        QTest::newRow("DefineShape 254") << 1 << 254;
        QTest::newRow("DefineShape2 255") << 2 << 255;
        QTest::newRow("DefineShape3 300") << 3 << 300;
    }
    void styleCountsExtendFromDefineShape2()
    {
        QFETCH(int, version);
        QFETCH(int, fills);
        swf::DefineShape shape;
        shape.version = version;
        // The red value wraps after 255, so fill 256 looks like fill 0. That does no harm, as only
        // the number of fills is compared.
        for (int i = 0; i < fills; ++i)
            shape.shape.styles.fills.push_back(solid({quint8(i), 0, 0, 255}));
        swf::StyleChange change;
        // Selects the last fill. Its index has to fit the index width worked out from the count:
        // 300 needs 9 bits, and a reader that took the count wrongly would read another number
        // here.
        change.fill0 = quint32(fills);
        shape.shape.records = {change};
        const swf::Result<swf::Movie> movie = swf::parseMovie(MovieWriter().defineShape(shape).movie());
        const swf::Result<swf::DefineShape> read = swf::decodeDefineShape(movie->tags.front());
        QVERIFY(read.ok());
        QCOMPARE(int(read->shape.styles.fills.size()), fills);
        QCOMPARE(std::get<swf::StyleChange>(read->shape.records.front()).fill0, quint32(fills));
    }

    // The two caps differ, and only one of the two scaling flags is set, so swapped bits would
    // show. The bounds reach 20 beyond the edge bounds on each side, half the line width of 40,
    // which tells the two rectangles apart.
    void lineStyle2KeepsCapsJoinsAndScaling()
    {
        const auto shape = decoded<swf::DefineShape>(firstTag(TagCode::DefineShape4));
        QCOMPARE(shape.bounds, (swf::Rect{-20, 2020, -20, 2020}));
        QCOMPARE(shape.edgeBounds, (swf::Rect{0, 2000, 0, 2000}));
        QVERIFY(shape.usesNonScalingStrokes);
        const swf::LineStyle &line = shape.shape.styles.lines.at(0);
        QCOMPARE(line.width, 40);
        QCOMPARE(line.startCap, swf::CapStyle::Square);
        QCOMPARE(line.endCap, swf::CapStyle::None);
        QCOMPARE(line.join, swf::JoinStyle::Miter);
        QCOMPARE(line.miterLimitFactor, 2.5);
        QVERIFY(line.noHScale);
        QVERIFY(!line.noVScale);
        QCOMPARE(line.color, (swf::Rgba{1, 2, 3, 4}));
        const swf::FillStyle &fill = shape.shape.styles.fills.at(0);
        QCOMPARE(fill.type, swf::FillType::FocalRadialGradient);
        QCOMPARE(fill.focalPoint, -0.5);
        QCOMPARE(fill.gradient.spread, swf::SpreadMode::Reflect);
        QCOMPARE(fill.gradient.interpolation, swf::InterpolationMode::LinearRgb);
    }

    // A version 4 line can carry a fill style in place of a colour. The comparison takes in the
    // whole LineStyle, so the flags set here and the fields left at their defaults both have to
    // come back.
    void strokeFilledWithAFillStyle()
    {
        swf::DefineShape shape;
        shape.version = 4;
        swf::LineStyle line;
        line.width = 100;
        line.fill = bitmapFill(swf::FillType::ClippedBitmap);
        line.noClose = true;
        line.pixelHinting = true;
        shape.shape.styles.lines = {line};
        const swf::Result<swf::Movie> movie = swf::parseMovie(MovieWriter().defineShape(shape).movie());
        const swf::Result<swf::DefineShape> read = swf::decodeDefineShape(movie->tags.front());
        QVERIFY(read.ok());
        QCOMPARE(read->shape.styles.lines.at(0), line);
    }

    // The two versions differ in what the body holds: version 2 adds edge bounds, a flag byte and
    // the longer line style. The expected values for version 1 are the ones a reader has to fill
    // in itself.
    void morphShapesPairStartAndEnd_data()
    {
        QTest::addColumn<int>("version");
        QTest::newRow("DefineMorphShape") << 1;
        QTest::newRow("DefineMorphShape2") << 2;
    }
    // Writes the body by hand, start and end values side by side, and checks mostly the end
    // values, which are the second of each pair and go wrong if the reader loses its place.
    void morphShapesPairStartAndEnd()
    {
        QFETCH(int, version);
        ByteWriter body;
        body.u16(3).rect({0, 100, 0, 100}).rect({0, 200, 0, 200});
        if (version == 2)
            body.rect({0, 90, 0, 90}).rect({0, 190, 0, 190}).u8(0x01);
        // This field is the offset of the end edges. It is left at 0, and both shapes are still
        // expected, so the end shape has to be found by reading on after the start shape.
        body.u32(0);
        body.u8(2);
        // A solid fill, type 0x00, is just its start and end colours.
        body.u8(0x00).rgba({255, 0, 0, 255}).rgba({0, 0, 255, 128});
        // Type 0x13 is the focal gradient. After the start and end matrices, 0x41 splits into the
        // spread mode in the top two bits, 01 for reflect, and the record count 1 in the low four.
        body.u8(0x13).matrix({}).matrix(swf::Matrix{2, 0, 0, 2, 0, 0}).u8(0x41);
        // The gradient record is ratio and colour at the start, then ratio and colour at the end.
        // The two focal points follow the records, for the focal type alone.
        body.u8(0).rgba({1, 1, 1, 255}).u8(255).rgba({2, 2, 2, 255}).fixed8(0.5).fixed8(-0.5);
        body.u8(1);
        if (version == 2)
            body.u16(20).u16(60).u8(0x20).u8(0x01).fixed8(4).rgba({3, 3, 3, 255}).rgba({4, 4, 4, 255});
        else
            body.u16(20).u16(60).rgba({3, 3, 3, 255}).rgba({4, 4, 4, 255});
        swf::StyleChange start;
        start.moveTo = swf::Point{0, 0};
        start.fill0 = 1;
        start.line = 1;
        body.shape({{}, {start, swf::StraightEdge{100, 0}, swf::StraightEdge{0, 100}}}, 3, false);
        // The end shape only moves and names no fill or line; the styles are those chosen in the
        // start shape.
        swf::StyleChange end;
        end.moveTo = swf::Point{0, 0};
        body.shape({{}, {end, swf::StraightEdge{200, 0}, swf::CurvedEdge{0, 100, 0, 100}}}, 3, false);

        const OneTag tag = oneTag(version == 2 ? TagCode::DefineMorphShape2 : TagCode::DefineMorphShape, body.data());
        const swf::Result<swf::DefineMorphShape> morph = swf::decodeDefineMorphShape(tag.tag());
        QVERIFY2(morph.ok(), morph.ok() ? "" : qPrintable(morph.error().detail));
        QCOMPARE(morph->endBounds, (swf::Rect{0, 200, 0, 200}));
        // Version 1 stores no edge bounds, so the end bounds have to stand in: 200 against the 190
        // written for version 2.
        QCOMPARE(morph->endEdgeBounds, (version == 2 ? swf::Rect{0, 190, 0, 190} : swf::Rect{0, 200, 0, 200}));
        QCOMPARE(morph->usesScalingStrokes, version == 2);
        QCOMPARE(morph->fills.size(), 2u);
        QCOMPARE(morph->fills[0].endColor, (swf::Rgba{0, 0, 255, 128}));
        QCOMPARE(morph->fills[1].type, swf::FillType::FocalRadialGradient);
        QCOMPARE(morph->fills[1].endMatrix.scaleX, 2.0);
        QCOMPARE(morph->fills[1].spread, swf::SpreadMode::Reflect);
        QCOMPARE(morph->fills[1].gradient.size(), 1u);
        QCOMPARE(morph->fills[1].gradient[0].endRatio, 255);
        QCOMPARE(morph->fills[1].endFocalPoint, -0.5);
        QCOMPARE(morph->lines.at(0).endWidth, 60);
        QCOMPARE(morph->lines.at(0).endColor, (swf::Rgba{4, 4, 4, 255}));
        QCOMPARE(morph->lines.at(0).join, version == 2 ? swf::JoinStyle::Miter : swf::JoinStyle::Round);
        QCOMPARE(morph->startShape.records.size(), 3u);
        QCOMPARE(morph->endShape.records.size(), 3u);
        // The partner of this record in the start shape is a straight edge. Each side has to keep
        // its own kind, so code that pairs them must be ready for a line turning into a curve.
        QVERIFY(std::holds_alternative<swf::CurvedEdge>(morph->endShape.records[2]));
    }

    // Rows of pixels are padded to a multiple of 4 bytes, and a colour table comes first, with 3
    // bytes per entry in version 1 and 4 in version 2. Width 5 with 3 colours gives rows of 8 and
    // 9 + 8 * 5 = 49 bytes in all; width 3 in RGB15 gives 6 bytes padded to 8. Images are square,
    // so the row count equals the width.
    void losslessBitmapsGiveTheirPixels_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<swf::LosslessFormat>("format");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("tableSize");
        QTest::addColumn<int>("rowBytes");
        QTest::addColumn<int>("inflatedSize");
        QTest::newRow("colour-mapped RGB, row padded")
            << 1 << swf::LosslessFormat::ColorMapped8 << 5 << 3 << 8 << 9 + 8 * 5;
        QTest::newRow("colour-mapped RGBA") << 2 << swf::LosslessFormat::ColorMapped8 << 4 << 256 << 4 << 1024 + 16;
        QTest::newRow("RGB15, row padded") << 1 << swf::LosslessFormat::Rgb15 << 3 << 0 << 8 << 8 * 3;
        QTest::newRow("RGB15 in Lossless2") << 2 << swf::LosslessFormat::Rgb15 << 2 << 0 << 4 << 4 * 2;
        QTest::newRow("XRGB") << 1 << swf::LosslessFormat::Rgb32 << 3 << 0 << 12 << 12 * 3;
        QTest::newRow("premultiplied ARGB") << 2 << swf::LosslessFormat::Rgb32 << 64 << 0 << 256 << 256 * 64;
    }
    void losslessBitmapsGiveTheirPixels()
    {
        QFETCH(int, version);
        QFETCH(swf::LosslessFormat, format);
        QFETCH(int, width);
        QFETCH(int, tableSize);
        QFETCH(int, rowBytes);
        QFETCH(int, inflatedSize);
        swf::DefineBitsLossless bitmap;
        bitmap.id = 12;
        bitmap.version = version;
        bitmap.format = format;
        bitmap.width = quint16(width);
        bitmap.height = quint16(width);
        bitmap.colorTableSize = tableSize;
        QByteArray pixels(inflatedSize, Qt::Uninitialized);
        // Neighbouring bytes differ and the pattern repeats only after 256 bytes, so shifted or
        // repeated data would not compare equal.
        for (int i = 0; i < inflatedSize; ++i)
            pixels[i] = char(i * 31);
        const swf::Result<swf::Movie> movie = swf::parseMovie(MovieWriter().defineBitsLossless(bitmap, pixels).movie());
        const swf::Result<swf::DefineBitsLossless> read = swf::decodeDefineBitsLossless(movie->tags.front());
        QVERIFY(read.ok());
        QCOMPARE(read->version, version);
        QCOMPARE(read->format, format);
        QCOMPARE(read->colorTableSize, tableSize);
        QCOMPARE(read->rowBytes(), rowBytes);
        QCOMPARE(read->inflatedSize(), inflatedSize);
        QCOMPARE(swf::inflateLossless(*read).value(), pixels);

        swf::DefineBitsLossless cut = *read;
        // This is a complete zlib stream that unpacks to one byte too few. It has to be reported
        // as truncated, which means that the unpacked length is compared with inflatedSize() and a
        // clean end of the stream is not enough.
        const QByteArray shortPixels = swf::zlibCompress(pixels.first(inflatedSize - 1));
        cut.zlibData = shortPixels;
        QCOMPARE(swf::inflateLossless(cut).error().code, swf::ErrorCode::Truncated);
    }

    // Format 6 follows the id, and the size is 1 by 1. The body also ends without pixel data, so
    // the test pins down that an unknown format is reported as a bad value and not as missing
    // data.
    void losslessFormatOutsideTheFormatIsRejected()
    {
        const OneTag tag = oneTag(TagCode::DefineBitsLossless, ByteWriter().u16(1).u8(6).u16(1).u16(1).data());
        QCOMPARE(swf::decodeDefineBitsLossless(tag.tag()).error().code, swf::ErrorCode::BadValue);
    }

    // The tag doesn't state the picture's size, so the caller passes it to inflateJpegAlpha. The
    // fixture's alpha has 16 bytes: 4 by 4 matches, and 5 by 4 asks for 20 and is truncated.
    void jpegBitmapsKeepTheirDataAndAlpha()
    {
        const auto bits = decoded<swf::DefineBitsJpeg>(firstTag(TagCode::DefineBitsJpeg3));
        QCOMPARE(bits.id, 3);
        QCOMPARE(bits.version, 3);
        QCOMPARE(bits.kind(), swf::ImageKind::Jpeg);
        QCOMPARE(bits.imageData.size(), 4);
        QCOMPARE(swf::inflateJpegAlpha(bits, 4, 4).value(), QByteArray(16, '\x80'));
        QCOMPARE(swf::inflateJpegAlpha(bits, 5, 4).error().code, swf::ErrorCode::Truncated);
        QCOMPARE(decoded<swf::DefineBitsJpeg>(firstTag(TagCode::DefineBits)).version, 1);
        QCOMPARE(decoded<swf::JpegTables>(firstTag(TagCode::JpegTables)).data.size(), 4);

        const OneTag jpeg4 =
            oneTag(TagCode::DefineBitsJpeg4, ByteWriter().u16(8).u32(8).fixed8(0.5).bytes("\x89PNG\r\n\x1a\n").data());
        const swf::Result<swf::DefineBitsJpeg> png = swf::decodeDefineBitsJpeg(jpeg4.tag());
        QCOMPARE(png->deblockParam, 0.5);
        QCOMPARE(png->kind(), swf::ImageKind::Png);
        QVERIFY(png->alphaData.isEmpty());
    }

    // Checks the optional layout part together with the glyphs: advances and bounds have one entry
    // per glyph, in glyph order. The bounds run from -700 to 0 because y grows downwards and the
    // glyph stands on the baseline. The kerning adjustment is signed.
    void fonts2KeepGlyphsCodesAndLayout()
    {
        const auto font = decoded<swf::DefineFont>(firstTag(TagCode::DefineFont2));
        QCOMPARE(font.id, 5);
        QCOMPARE(font.version, 2);
        QCOMPARE(font.name, QStringLiteral("Arial"));
        QVERIFY(font.hasLayout);
        QVERIFY(font.wideCodes);
        QCOMPARE(font.glyphs.size(), 1u);
        QCOMPARE(font.codes, std::vector<quint16>{'A'});
        QCOMPARE(font.emSquare(), 1024);
        QCOMPARE(font.layout->ascent, 900);
        QCOMPARE(font.layout->descent, 200);
        QCOMPARE(font.layout->advances, std::vector<qint16>{600});
        QCOMPARE(font.layout->bounds.at(0), (swf::Rect{0, 500, -700, 0}));
        QCOMPARE(font.layout->kerning.at(0).rightCode, 'V');
        QCOMPARE(font.layout->kerning.at(0).adjustment, -40);
    }

    // Puts the body of the fixture's DefineFont2 under the DefineFont3 code. The layout of the two
    // is the same, so the version, and with it the em square of 1024 * 20 = 20480, can come only
    // from the tag code.
    void font3GlyphsAreTwentyTimesFiner()
    {
        // Copies the bytes into an array of its own, as oneTag takes a QByteArray.
        QByteArray body =
            QByteArray(firstTag(TagCode::DefineFont2).body.data(), firstTag(TagCode::DefineFont2).body.size());
        const OneTag tag = oneTag(TagCode::DefineFont3, body);
        const swf::Result<swf::DefineFont> font = swf::decodeDefineFont(tag.tag());
        QCOMPARE(font->version, 3);
        QCOMPARE(font->emSquare(), 20480);
    }

    // The oldest font tag has glyph outlines only; name, style and character codes arrive in a
    // separate info tag, tied to the font by its id, here 4.
    void font1GlyphsAndTheirFontInfo()
    {
        swf::StyleChange start;
        start.moveTo = swf::Point{0, 0};
        start.fill1 = 1;
        const swf::Shape glyph{{}, {start, swf::StraightEdge{500, 0}, swf::StraightEdge{0, -700}}};
        ByteWriter font;
        const QByteArray glyphBytes = ByteWriter().shape(glyph, 1, false).data();
        // After the id comes a table of 16-bit offsets, counted from the start of the table. There
        // is no glyph count: the first offset, 4, is also the table's length, and 4 / 2 gives two
        // glyphs. The second glyph starts at 4 plus the size of the first.
        font.u16(4).u16(4).u16(quint16(4 + glyphBytes.size())).bytes(glyphBytes).bytes(glyphBytes);
        const OneTag fontTag = oneTag(TagCode::DefineFont, font.data());
        const swf::Result<swf::DefineFont> read = swf::decodeDefineFont(fontTag.tag());
        QVERIFY(read.ok());
        QCOMPARE(read->glyphs.size(), 2u);
        // The second glyph is the one to look at, since reaching it depends on the second offset.
        QCOMPARE(read->glyphs[1].records.size(), 3u);

        const OneTag info = oneTag(TagCode::DefineFontInfo2,
                                   ByteWriter().u16(4).u8(5).bytes("Arial").u8(0x05).u8(1).u16('x').u16(0x00F1).data());
        const swf::Result<swf::DefineFontInfo> fontInfo = swf::decodeDefineFontInfo(info.tag());
        QCOMPARE(fontInfo->name, QStringLiteral("Arial"));
        QVERIFY(fontInfo->italic);
        QVERIFY(fontInfo->wideCodes);
        QCOMPARE(fontInfo->languageCode, 1);
        QCOMPARE(fontInfo->codes, (std::vector<quint16>{'x', 0x00F1}));
    }

    // A missing vertical offset has to stay unset and not turn into 0. The second advance is
    // negative, which fails if the field is read as unsigned. The colour in this tag has no alpha
    // and reads as opaque.
    void staticTextRecordsCarryTheirStyle()
    {
        const auto text = decoded<swf::DefineText>(firstTag(TagCode::DefineText));
        QCOMPARE(text.bounds, (swf::Rect{0, 2000, 0, 400}));
        QCOMPARE(text.records.size(), 1u);
        const swf::TextRecord &record = text.records[0];
        QCOMPARE(record.fontId, 5);
        QCOMPARE(record.height, 240);
        QCOMPARE(record.color, (swf::Rgba{0, 0, 0, 255}));
        QCOMPARE(record.xOffset, 20);
        QVERIFY(!record.yOffset);
        QCOMPARE(record.glyphs.size(), 2u);
        QCOMPARE(record.glyphs[0].advance, 100);
        QCOMPARE(record.glyphs[1].advance, -3);
    }

    void editTextFields()
    {
        ByteWriter body;
        // Flag bits decide which fields follow. The first byte announces text, word wrap,
        // read-only, a colour and a font; the second announces layout and outlines. The maximum
        // length bit is clear, so the body goes from the colour straight to the layout.
        body.u16(30).rect({0, 1000, 0, 300}).u8(0x80 | 0x40 | 0x08 | 0x04 | 0x01).u8(0x20 | 0x01);
        // Font 5 at height 240, the colour, then the layout: alignment 2 for centre, margins 10
        // and 20, indent 0 and a leading of -2, which has to be read as signed.
        body.u16(5).u16(240).rgba({0, 0, 0, 255}).u8(2).u16(10).u16(20).u16(0).i16(-2);
        // The variable name comes before the text and is written even when empty, as no flag
        // covers it.
        body.string(QStringLiteral("_root.titulo")).string(QStringLiteral("Título"));
        const OneTag tag = oneTag(TagCode::DefineEditText, body.data());
        const swf::Result<swf::DefineEditText> edit = swf::decodeDefineEditText(tag.tag());
        QVERIFY(edit.ok());
        QVERIFY(edit->wordWrap && edit->readOnly && edit->useOutlines && !edit->multiline);
        QCOMPARE(edit->fontId, 5);
        QCOMPARE(edit->height, 240);
        QCOMPARE(edit->align, swf::TextAlign::Center);
        QCOMPARE(edit->leading, -2);
        QCOMPARE(edit->variableName, QStringLiteral("_root.titulo"));
        QCOMPARE(edit->initialText, QStringLiteral("Título"));
    }

    // Covers the three versions with few and with many optional fields, because each absent field
    // moves the ones after it. The second column says whether the placement uses filters or a
    // blend mode that changes the picture.
    void placementsKeepEveryField_data()
    {
        QTest::addColumn<swf::PlaceObject>("place");
        QTest::addColumn<bool>("filtersOrBlending");
        swf::PlaceObject first;
        first.characterId = 3;
        first.depth = 1;
        first.matrix = swf::Matrix{1, 0, 0, 1, 20, 40};
        QTest::newRow("PlaceObject") << first << false;
        // The version 1 transform has no alpha terms, so alpha stays at multiplier 256 and add 0;
        // other values could not come back.
        first.colorTransform = swf::ColorTransform{128, 256, 256, 256, 0, 0, 10, 0};
        QTest::newRow("PlaceObject with CXFORM") << first << false;

        swf::PlaceObject modify;
        modify.version = 2;
        modify.depth = 6000;
        modify.move = true;
        modify.matrix = swf::Matrix{20, 0, 0, 20, 0, 0};
        QTest::newRow("PlaceObject2 modify") << modify << false;
        // Starts from the modify row, so move stays true. With a character id as well, the
        // placement replaces what is at that depth.
        swf::PlaceObject full = modify;
        full.characterId = 9;
        full.colorTransform = swf::ColorTransform{256, 256, 256, 64, 0, 0, 0, 10};
        full.ratio = 17;
        full.name = QStringLiteral("boton");
        full.clipDepth = 6010;
        full.clipActions = QByteArrayView("\x00\x00\x01\x00\x00\x00", 6);
        QTest::newRow("PlaceObject2 replace, every field") << full << false;

        swf::PlaceObject third;
        third.version = 3;
        third.depth = 2;
        third.characterId = 4;
        // A normal blend mode is stored and must read back as present, but it draws as if there
        // were none, so the flag column is false. Screen, in the next row, makes it true.
        third.blendMode = swf::BlendMode::Normal;
        third.cacheAsBitmap = true;
        third.visible = false;
        third.backgroundColor = swf::Rgba{1, 2, 3, 4};
        QTest::newRow("PlaceObject3 normal blend") << third << false;
        third.blendMode = swf::BlendMode::Screen;
        QTest::newRow("PlaceObject3 screen") << third << true;
        third.blendMode.reset();
        // Static, so the bytes outlive this function. The rows are used after it has returned, and
        // a filter that merely refers to its bytes would point to freed memory.
        static const QByteArray dropShadow(23, '\x01');
        third.filters =
            std::vector<swf::Filter>{{swf::FilterType::DropShadow, dropShadow},
                                     {swf::FilterType::GradientGlow, QByteArrayView("\x01\x10\x20\x30\x40\x50"
                                                                                    "1234567890123456789")},
                                     {swf::FilterType::Convolution, QByteArrayView("\x01\x01"
                                                                                   "12345678"
                                                                                   "abcd"
                                                                                   "12345")}};
        QTest::newRow("PlaceObject3 filters") << third << true;
        swf::PlaceObject named;
        named.version = 3;
        named.depth = 3;
        named.className = QStringLiteral("flash.display.Sprite");
        QTest::newRow("PlaceObject3 class name") << named << false;
    }
    // Compares field by field, so a failure names the field. Optional fields are compared as a
    // whole, which tells absent from present with a zero or false value.
    void placementsKeepEveryField()
    {
        QFETCH(swf::PlaceObject, place);
        QFETCH(bool, filtersOrBlending);
        const swf::Result<swf::Movie> movie = swf::parseMovie(MovieWriter().placeObject(place).movie());
        const swf::Result<swf::PlaceObject> read = swf::decodePlaceObject(movie->tags.front());
        QVERIFY2(read.ok(), read.ok() ? "" : qPrintable(read.error().detail));
        QCOMPARE(read->version, place.version);
        QCOMPARE(read->depth, place.depth);
        QCOMPARE(read->move, place.move);
        QCOMPARE(read->characterId, place.characterId);
        QCOMPARE(read->matrix, place.matrix);
        QCOMPARE(read->colorTransform, place.colorTransform);
        QCOMPARE(read->ratio, place.ratio);
        QCOMPARE(read->name, place.name);
        QCOMPARE(read->clipDepth, place.clipDepth);
        QCOMPARE(read->className, place.className);
        QCOMPARE(read->blendMode, place.blendMode);
        QCOMPARE(read->cacheAsBitmap, place.cacheAsBitmap);
        QCOMPARE(read->visible, place.visible);
        QCOMPARE(read->backgroundColor, place.backgroundColor);
        QCOMPARE(read->clipActions, place.clipActions);
        // Comparing presence first keeps the block below from opening filters that were not read.
        QCOMPARE(read->filters.has_value(), place.filters.has_value());
        if (place.filters) {
            QCOMPARE(read->filters->size(), place.filters->size());
            for (size_t i = 0; i < place.filters->size(); ++i) {
                QCOMPARE(read->filters->at(i).type, place.filters->at(i).type);
                QCOMPARE(read->filters->at(i).parameters, place.filters->at(i).parameters);
            }
        }
        QCOMPARE(read->usesFiltersOrBlending(), filtersOrBlending);
    }

    // Every kind's parameters read back as written, in the byte count the filter list walks by.
    void filterParametersReadBack_data()
    {
        QTest::addColumn<swf::FilterParameters>("filter");
        QTest::addColumn<int>("size");
        swf::FilterParameters drop;
        drop.type = swf::FilterType::DropShadow;
        drop.color = {10, 20, 30, 128};
        drop.blurX = 4.5;
        drop.blurY = 2;
        drop.angle = 0.75; // radians, as 16.16 holds them exactly
        drop.distance = -3;
        drop.strength = 1.25;
        drop.knockout = true;
        drop.passes = 3;
        QTest::newRow("drop shadow") << drop << 23;
        swf::FilterParameters blur;
        blur.blurX = 8;
        blur.blurY = 0.5;
        blur.passes = 15;
        QTest::newRow("blur") << blur << 9;
        swf::FilterParameters glow;
        glow.type = swf::FilterType::Glow;
        glow.color = {255, 0, 0, 255};
        glow.blurX = glow.blurY = 6;
        glow.strength = 2;
        glow.inner = true;
        glow.compositeSource = false;
        QTest::newRow("glow") << glow << 15;
        swf::FilterParameters bevel = drop;
        // Copies the drop shadow and adds to it: the same fields plus a highlight colour, so 23 +
        // 4 = 27 bytes.
        bevel.type = swf::FilterType::Bevel;
        bevel.highlight = {1, 2, 3, 4};
        bevel.onTop = true;
        QTest::newRow("bevel") << bevel << 27;
        // The gradient kinds keep colours in the gradient alone.
        swf::FilterParameters gradient = bevel;
        gradient.type = swf::FilterType::GradientGlow;
        // These two were copied from the bevel. The gradient kinds don't store them, so they go
        // back to their defaults; otherwise the comparison with the filter read back would fail.
        gradient.color = swf::FilterParameters{}.color;
        gradient.highlight = swf::FilterParameters{}.highlight;
        gradient.gradientColors = {{0, 0, 0, 0}, {255, 255, 255, 255}};
        gradient.gradientRatios = {0, 255};
        // One count byte, two colours of 4 bytes, two ratios of 1 byte, and 19 bytes of the
        // remaining fields: 1 + 8 + 2 + 19 = 30.
        QTest::newRow("gradient glow") << gradient << 30;
        swf::FilterParameters convolution;
        convolution.type = swf::FilterType::Convolution;
        convolution.columns = 3;
        convolution.rows = 1;
        convolution.divisor = 3;
        convolution.bias = -1;
        convolution.kernel = {1, 1, 1};
        convolution.defaultColor = {9, 8, 7, 6};
        convolution.clamp = false;
        // With 3 columns and 1 row, the size is 2 + 8 + 3 * 4 + 5 = 27.
        QTest::newRow("convolution") << convolution << 27;
        swf::FilterParameters matrix;
        matrix.type = swf::FilterType::ColorMatrix;
        matrix.matrix[4] = 100;
        matrix.matrix[18] = 0.5f;
        // The matrix is 20 floats of 4 bytes, with no count or flags.
        QTest::newRow("colour matrix") << matrix << 80;
    }

    void filterParametersReadBack()
    {
        QFETCH(swf::FilterParameters, filter);
        QFETCH(int, size);
        const QByteArray bytes = swf::filterParameterBytes(filter);
        QCOMPARE(bytes.size(), size);
        const auto read = swf::decodeFilter({filter.type, bytes});
        QVERIFY(read);
        QCOMPARE(*read, filter);
        // One byte less must give no filter at all, not one with its last field zeroed.
        QVERIFY(!swf::decodeFilter({filter.type, QByteArrayView(bytes).first(size - 1)}));
    }

    // The older tag names the character and the depth, the newer one just the depth. So the
    // character id is optional and must be unset for version 2.
    void removals()
    {
        const swf::Result<swf::Movie> movie =
            swf::parseMovie(MovieWriter().removeObject(7, 3).removeObject2(6000).movie());
        const swf::Result<swf::RemoveObject> first = swf::decodeRemoveObject(movie->tags[0]);
        QCOMPARE(first->characterId, 7);
        QCOMPARE(first->depth, 3);
        const swf::Result<swf::RemoveObject> second = swf::decodeRemoveObject(movie->tags[1]);
        QCOMPARE(second->version, 2);
        QVERIFY(!second->characterId);
        QCOMPARE(second->depth, 6000);
    }

    // Lists the records in file order, with End included and nothing after it. A script that stops
    // without End is accepted, and so is an empty one. Undefined codes are kept: those below 0x80
    // are a single byte, and those from 0x80 on carry a length, so 0xC0 with its 2 bytes can be
    // stepped over.
    void actionRecordsAreListed_data()
    {
        QTest::addColumn<QByteArray>("bytecode");
        QTest::addColumn<std::vector<int>>("codes");
        QTest::newRow("stop") << ActionWriter().stop().end().data() << std::vector<int>{0x07, 0x00};
        QTest::newRow("navigation")
            << ActionWriter().gotoFrame(4).gotoLabel(QStringLiteral("fin")).nextFrame().prevFrame().play().end().data()
            << std::vector<int>{0x81, 0x8C, 0x04, 0x05, 0x06, 0x00};
        QTest::newRow("no End") << ActionWriter().stop().data() << std::vector<int>{0x07};
        QTest::newRow("stops at End") << ActionWriter().stop().end().play().data() << std::vector<int>{0x07, 0x00};
        QTest::newRow("undefined codes kept")
            << ActionWriter().simple(0x70).record(0xC0, "xy").end().data() << std::vector<int>{0x70, 0xC0, 0x00};
        QTest::newRow("empty") << QByteArray() << std::vector<int>{};
    }
    void actionRecordsAreListed()
    {
        QFETCH(QByteArray, bytecode);
        QFETCH(std::vector<int>, codes);
        const swf::Result<std::vector<swf::ActionRecord>> records = swf::decodeActionRecords(bytecode);
        QVERIFY(records.ok());
        std::vector<int> read;
        for (const swf::ActionRecord &record : *records)
            read.push_back(record.rawCode());
        QCOMPARE(read, codes);
    }

    void actionPayloadsAreChecked()
    {
        const QByteArray bytecode = ActionWriter().gotoFrame(12).gotoLabel(QStringLiteral("menú")).end().data();
        const auto records = swf::decodeActionRecords(bytecode).value();
        // A GotoFrame record is one code byte, two length bytes and two for the frame, 5 together,
        // so the next record starts at offset 5.
        QCOMPARE(records[0].offset, 0);
        QCOMPARE(records[0].size(), 5);
        QCOMPARE(records[1].offset, 5);
        QCOMPARE(swf::gotoFrameTarget(records[0]), 12);
        QCOMPARE(swf::gotoLabelTarget(records[1]), QStringLiteral("menú"));
        // Asking a record of another kind for a frame gives nothing, so callers can try it without
        // checking the code first.
        QVERIFY(!swf::gotoFrameTarget(records[1]));
        QCOMPARE(swf::actionName(0x8C), "GotoLabel");
        QVERIFY(swf::actionName(0x70).empty());

        // The record at offset 1 claims 0x0010 = 16 bytes of payload where one is left. The error
        // gives the start of that record, not the place where the data ran out.
        const QByteArray overrun = QByteArray("\x07\x81\x10\x00\x01", 5);
        const auto cut = swf::decodeActionRecords(overrun);
        QCOMPARE(cut.error().code, swf::ErrorCode::Truncated);
        QCOMPARE(cut.error().offset, 1);
    }

    // The initialising tag has a sprite id in front of its bytecode; comparing the bytes shows
    // that the id was taken off and is not listed as actions.
    void scriptsOfFramesAndSprites()
    {
        const auto init = decoded<swf::DoInitAction>(firstTag(TagCode::DoInitAction));
        QCOMPARE(init.spriteId, 10);
        QCOMPARE(init.bytecode, QByteArrayView("\x07\x00", 2));
        const auto action = decoded<swf::DoAction>(firstTag(TagCode::DoAction));
        QCOMPARE(swf::decodeActionRecords(action.bytecode)->size(), 3u);
    }

    void soundRecords()
    {
        const auto head = decoded<swf::SoundStreamHead>(firstTag(TagCode::SoundStreamHead2));
        QCOMPARE(head.version, 2);
        QCOMPARE(head.stream.compression, swf::SoundCompression::Mp3);
        QCOMPARE(head.stream.sampleRate(), 44100);
        QVERIFY(head.stream.is16Bit);
        QVERIFY(!head.stream.stereo);
        QCOMPARE(head.samplesPerBlock, 1470);
        // Present with the value 0, which differs from absent; mp3StreamHeadWithoutLatencyIsRead
        // covers the other case.
        QCOMPARE(head.latencySeek, 0);
        QCOMPARE(decoded<swf::SoundStreamBlock>(firstTag(TagCode::SoundStreamBlock)).data.size(), 6);

        const auto sound = decoded<swf::DefineSound>(firstTag(TagCode::DefineSound));
        QCOMPARE(sound.id, 7);
        QCOMPARE(sound.format.compression, swf::SoundCompression::UncompressedLittleEndian);
        QVERIFY(sound.format.stereo);
        QCOMPARE(sound.sampleCount, 10u);
        // 10 samples make 40 bytes, 4 for each: a sample counts once for both stereo channels, at
        // two bytes per channel.
        QCOMPARE(sound.data.size(), 40);

        const auto start = decoded<swf::StartSound>(firstTag(TagCode::StartSound));
        QCOMPARE(start.soundId, 7);
        QCOMPARE(start.info.loopCount, 3);
        // The fixture sets loops and an envelope but no in point, so that field must stay unset
        // while the later ones are still read from the right place.
        QVERIFY(!start.info.inPoint);
        QCOMPARE(start.info.envelope.size(), 1u);
        QCOMPARE(start.info.envelope[0].leftLevel, 32768);
    }

    // 0x2A is 0010 1010: compression 2 for MP3, rate 2 for 22050 Hz, 16 bits, mono. The body ends
    // after the sample count, without the latency field an MP3 stream may have. That counts as
    // absent, not as truncated.
    void mp3StreamHeadWithoutLatencyIsRead()
    {
        const OneTag tag = oneTag(TagCode::SoundStreamHead, ByteWriter().u8(0x2A).u8(0x2A).u16(576).data());
        const swf::Result<swf::SoundStreamHead> head = swf::decodeSoundStreamHead(tag.tag());
        QVERIFY(head.ok());
        QCOMPARE(head->stream.sampleRate(), 22050);
        QVERIFY(!head->latencySeek);
    }

    // The frame finds its stream by id, 8 in both tags.
    void videoRecords()
    {
        const auto stream = decoded<swf::DefineVideoStream>(firstTag(TagCode::DefineVideoStream));
        QCOMPARE(stream.id, 8);
        QCOMPARE(stream.frameCount, 2);
        QCOMPARE(stream.width, 320);
        QCOMPARE(stream.height, 240);
        QCOMPARE(stream.deblocking, 1);
        QVERIFY(stream.smoothing);
        QCOMPARE(stream.codec, swf::VideoCodec::SorensonH263);
        const auto frame = decoded<swf::VideoFrame>(firstTag(TagCode::VideoFrame));
        QCOMPARE(frame.streamId, 8);
        QCOMPARE(frame.data.size(), 30);
    }

    void buttonRecords()
    {
        const auto button = decoded<swf::DefineButton>(firstTag(TagCode::DefineButton2));
        QCOMPARE(button.id, 9);
        QCOMPARE(button.records.size(), 1u);
        QVERIFY(button.records[0].up && button.records[0].over && button.records[0].down && button.records[0].hitTest);
        QVERIFY(button.actions.empty());
        const auto cxform = decoded<swf::DefineButtonCxform>(firstTag(TagCode::DefineButtonCxform));
        QCOMPARE(cxform.colorTransform.redAdd, 10);
        QCOMPARE(cxform.colorTransforms.size(), 1u);

        ByteWriter actions;
        // The last field is the offset to the actions. It says 2 although the button record lies
        // in between, and both actions are still expected, so the reader may take a nonzero value
        // only as a sign that actions follow the records.
        actions.u16(9).u8(1).u16(2);
        // One button record for the up state, with character 1 at depth 1. The 0 byte after it
        // ends the record list.
        actions.u8(0x01).u16(1).u16(1).matrix({}).colorTransform({}, true).u8(0);
        // Each action starts with its size: 2 for the size itself, 2 for the conditions and 2 for
        // the bytecode make 6, where the next one begins. The last action writes 0 and runs to the
        // end of the body.
        actions.u16(6).u16(0x0008).bytes(ActionWriter().play().end().data());
        actions.u16(0).u16(0x0200).bytes(ActionWriter().stop().end().data());
        const OneTag withActions = oneTag(TagCode::DefineButton2, actions.data());
        const swf::Result<swf::DefineButton> read = swf::decodeDefineButton(withActions.tag());
        QVERIFY(read->trackAsMenu);
        QCOMPARE(read->actions.size(), 2u);
        QCOMPARE(read->actions[0].conditions, 0x0008);
        QCOMPARE(read->actions[1].bytecode, QByteArrayView("\x07\x00", 2));

        // Four sound slots follow the button id. Slot 0 has id 0 and therefore no sound info; slot
        // 1 plays sound 7 with the stop flag, 0x20. The body ends there, and the slots left over
        // have to read as id 0 without an error.
        const OneTag sounds = oneTag(TagCode::DefineButtonSound, ByteWriter().u16(9).u16(0).u16(7).u8(0x20).data());
        const swf::Result<swf::DefineButtonSound> buttonSound = swf::decodeDefineButtonSound(sounds.tag());
        QVERIFY(buttonSound.ok());
        QCOMPARE(buttonSound->sounds[1].soundId, 7);
        QVERIFY(buttonSound->sounds[1].info.syncStop);
        QCOMPARE(buttonSound->sounds[2].soundId, 0);

        const OneTag button1 =
            oneTag(TagCode::DefineButton,
                   ByteWriter().u16(2).u8(0x08).u16(1).u16(1).matrix({}).u8(0).bytes(QByteArray("\x07\x00", 2)).data());
        const swf::Result<swf::DefineButton> first = swf::decodeDefineButton(button1.tag());
        QCOMPARE(first->records.size(), 1u);
        QCOMPARE(first->actions.at(0).bytecode, QByteArrayView("\x07\x00", 2));
    }

    void controlTags()
    {
        const auto label = decoded<swf::FrameLabel>(firstTag(TagCode::FrameLabel));
        QCOMPARE(label.name, QStringLiteral("inicio"));
        QVERIFY(label.namedAnchor);
        QCOMPARE(decoded<swf::BackgroundColor>(firstTag(TagCode::SetBackgroundColor)).color,
                 (swf::Rgba{0x10, 0x20, 0x30, 255}));
        QVERIFY(!decoded<swf::FileAttributes>(firstTag(TagCode::FileAttributes)).actionScript3);
        QVERIFY(!swf::usesActionScript3(everyRecord()));

        // The order of these calls fixes the indices used below: FileAttributes is tag 0 and
        // ScriptLimits tag 1. The attribute bit 0x08 marks ActionScript 3.
        const swf::Result<swf::Movie> other =
            swf::parseMovie(MovieWriter()
                                .fileAttributes(0x08)
                                .tag(TagCode::ScriptLimits, ByteWriter().u16(1000).u16(60).data())
                                .tag(TagCode::Metadata, ByteWriter().string("<rdf/>").data())
                                .tag(TagCode::Protect, {})
                                .tag(TagCode::EnableDebugger2, ByteWriter().u16(0).string("$1$x").data())
                                .tag(TagCode::SymbolClass, ByteWriter().u16(1).u16(0).string("Main").data())
                                .movie());
        QVERIFY(swf::usesActionScript3(*other));
        QCOMPARE(decoded<swf::ScriptLimits>(other->tags[1]).scriptTimeoutSeconds, 60);
        QCOMPARE(decoded<swf::Metadata>(other->tags[2]).xmp, QStringLiteral("<rdf/>"));
        // An empty Protect body means no password hash, so the value is unset and not an empty
        // string. EnableDebugger2 puts two reserved bytes before its string, and these must not
        // end up in the text.
        QVERIFY(!decoded<swf::DebugProtection>(other->tags[3]).passwordHash);
        QCOMPARE(decoded<swf::DebugProtection>(other->tags[4]).passwordHash, QStringLiteral("$1$x"));
        QCOMPARE(decoded<swf::AssetList>(other->tags[5]).assets.at(0).name, QStringLiteral("Main"));
    }

    // ShowFrame has no body, so a decoder that read fields before looking at the code would report
    // truncated data. Getting WrongTag shows that the code is checked first.
    void decodersRefuseOtherTags()
    {
        const swf::Tag &showFrame = firstTag(TagCode::ShowFrame);
        QCOMPARE(swf::decodeDefineShape(showFrame).error().code, swf::ErrorCode::WrongTag);
        QCOMPARE(swf::decodePlaceObject(showFrame).error().code, swf::ErrorCode::WrongTag);
        QCOMPARE(swf::decodeDefineBitsLossless(showFrame).error().code, swf::ErrorCode::WrongTag);
    }

    void everyRecordOfTheFixtureDecodes()
    {
        std::set<quint16> seen;
        // A lambda can't call itself by name, so it receives itself as a parameter. It goes down
        // into the children as well, which reaches tags that firstTag doesn't look at.
        const auto check = [&seen](const std::vector<swf::Tag> &tags, auto &self) -> void {
            for (const swf::Tag &tag : tags) {
                const swf::Result<swf::Record> record = swf::decodeRecord(tag);
                QVERIFY2(record.ok(), qPrintable(swf::tagName(tag.rawCode())));
                seen.insert(tag.rawCode());
                self(tag.children, self);
            }
        };
        check(everyRecord().tags, check);
        // Guards against a walk that visited too little and so had nothing to fail on.
        QVERIFY(seen.count(quint16(TagCode::PlaceObject3)));
    }

    // Tries each shorter length of each top-level body, so a 3-byte body is decoded with 0, 1 and
    // 2 bytes. Success is allowed, since a record may end in optional fields or in data that runs
    // to the end. If it does fail, the reason must be Truncated: a cut must not pass for a bad
    // value.
    void everyRecordCutShortFailsCleanly()
    {
        for (const swf::Tag &whole : everyRecord().tags) {
            for (qsizetype size = 0; size < whole.body.size(); ++size) {
                swf::Tag cut = whole;
                // The children were parsed from the whole body and would no longer match the
                // shortened one.
                cut.children.clear();
                cut.body = whole.body.first(size);
                const swf::Result<swf::Record> record = swf::decodeRecord(cut);
                if (!record)
                    QCOMPARE(record.error().code, swf::ErrorCode::Truncated);
            }
        }
    }

    void tagCodeTable()
    {
        const auto codes = swf::tagCodes();
        QVERIFY(codes.size() > 70);
        std::set<std::string_view> names;
        for (const swf::TagCodeEntry &entry : codes) {
            // insert reports false for a name already present, so this catches duplicates.
            QVERIFY(names.insert(entry.name).second);
            // Compares addresses: the lookup must return this very entry of the table. Two entries
            // with the same code would fail here, because a lookup by code can return only one of
            // them.
            QCOMPARE(swf::findTagCode(quint16(entry.code)), &entry);
        }
        QCOMPARE(swf::tagName(36), QStringLiteral("DefineBitsLossless2"));
        QCOMPARE(swf::tagName(21), QStringLiteral("DefineBitsJPEG2"));
        // These codes lie outside the table and must stay unknown, so that a name added for one of
        // them shows up as a failure.
        for (const quint16 marker : {700, 706, 750, 751, 996, 997, 998, 999})
            QVERIFY(!swf::isKnownTag(marker));
    }
};

QTEST_APPLESS_MAIN(tst_SwfRecords)
#include "tst_swfrecords.moc"
