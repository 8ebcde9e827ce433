/*
 * Builds two SWF movies in memory for suites to parse, cut and damage. Both functions write tags
 * in file order into a MovieWriter, defining a character before the tags that place or refer to
 * it, and return the whole file in the requested compression; the closing End tag is left to the
 * writer. The helpers supply the shared pieces: bitmap headers with repeatable pixel bytes, fills,
 * a two-tile shape and placements. Coordinates are in twips, 20 to a pixel. The bytes do not vary
 * between calls, so offsets taken from one copy hold for another.
 */
#include "tests/swf/fixtures.h"

#include "swf/actionwriter.h"
#include "swf/bytewriter.h"
#include "swf/compress.h"
#include "swf/moviewriter.h"

using swf::ActionWriter;
using swf::ByteWriter;
using swf::MovieWriter;

namespace swffixtures {

namespace {

swf::FillStyle bitmapFill(quint16 bitmapId, swf::FillType type, qint32 x, qint32 y)
{
    swf::FillStyle fill;
    fill.type = type;
    fill.bitmapId = bitmapId;
    // One bitmap pixel becomes 20 twips, which is one stage pixel, so a 64-pixel bitmap covers
    // 1280 twips. The translation is where its top left corner falls.
    fill.matrix.scaleX = 20;
    fill.matrix.scaleY = 20;
    fill.matrix.translateX = x;
    fill.matrix.translateY = y;
    return fill;
}

// Two 64 x 64 tiles side by side: the shared edge carries fill0 of one and fill1 of the other.
swf::DefineShape twoTiles(quint16 id, quint16 leftBitmap, quint16 rightBitmap)
{
    swf::DefineShape shape;
    shape.id = id;
    shape.version = 3;
    shape.bounds = {0, 2560, 0, 1280};
    shape.edgeBounds = shape.bounds;
    shape.shape.styles.fills = {bitmapFill(leftBitmap, swf::FillType::ClippedBitmap, 0, 0),
                                bitmapFill(rightBitmap, swf::FillType::NonSmoothedClippedBitmap, 1280, 0)};
    swf::StyleChange start;
    // Fill indices count from 1, and 0 means no fill. The edge runs down from (1280, 0) to (1280,
    // 1280), so fill0, on the left of the direction of travel, is the right-hand tile and fill1
    // the left-hand one.
    start.moveTo = swf::Point{1280, 0};
    start.fill0 = 2;
    start.fill1 = 1;
    shape.shape.records = {start, swf::StraightEdge{0, 1280}};
    // Without a moveTo the pen goes on from (1280, 1280), through (0, 1280) and (0, 0), back to
    // (1280, 0). fill0 is cleared because nothing lies outside the tile.
    swf::StyleChange left;
    left.fill0 = 0;
    left.fill1 = 1;
    shape.shape.records.insert(shape.shape.records.end(), {left, swf::StraightEdge{-1280, 0},
                                                           swf::StraightEdge{0, -1280}, swf::StraightEdge{1280, 0}});
    swf::StyleChange right;
    // The previous path ended at (1280, 0), so the pen must move to the foot of the shared edge.
    // It then goes round anticlockwise, which keeps the tile on the fill0 side.
    right.moveTo = swf::Point{1280, 1280};
    right.fill0 = 2;
    right.fill1 = 0;
    shape.shape.records.insert(shape.shape.records.end(), {right, swf::StraightEdge{1280, 0},
                                                           swf::StraightEdge{0, -1280}, swf::StraightEdge{-1280, 0}});
    return shape;
}

// Describes a square bitmap without its pixels; callers pass those to the writer separately, sized
// by inflatedSize(). tableSize counts colour table entries and is given for ColorMapped8 alone.
swf::DefineBitsLossless lossless(quint16 id, int version, swf::LosslessFormat format, quint16 size, int tableSize = 0)
{
    swf::DefineBitsLossless bitmap;
    bitmap.id = id;
    bitmap.version = version;
    bitmap.format = format;
    bitmap.width = size;
    bitmap.height = size;
    bitmap.colorTableSize = tableSize;
    return bitmap;
}

// Repeatable filler: seed 1 gives 13, 20, 27 and so on. As 7 is odd, all 256 byte values occur
// before the run repeats, and the seed shifts where it starts.
QByteArray pattern(qsizetype size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + seed * 13) & 0xFF);
    return bytes;
}

swf::PlaceObject place(quint16 depth, quint16 characterId, qint32 x, qint32 y)
{
    swf::PlaceObject place;
    place.version = 2;
    place.depth = depth;
    place.characterId = characterId;
    place.matrix = swf::Matrix{};
    place.matrix->translateX = x;
    place.matrix->translateY = y;
    return place;
}

} // namespace

// The container test compares the exact tag list, stage and frame rate of this movie, so a tag
// added, dropped or moved here must be changed there too.
QByteArray recording(swf::Compression compression)
{
    MovieWriter movie(8, {0, 800 * 20, 0, 600 * 20}, 15 * 256);
    movie.setBackgroundColor({255, 255, 255, 255});
    const auto rgb32 = lossless(1, 1, swf::LosslessFormat::Rgb32, 64);
    const auto rgb15 = lossless(2, 1, swf::LosslessFormat::Rgb15, 64);
    const auto mapped = lossless(3, 2, swf::LosslessFormat::ColorMapped8, 64, 16);
    movie.defineBitsLossless(rgb32, pattern(rgb32.inflatedSize(), 1));
    movie.defineBitsLossless(rgb15, pattern(rgb15.inflatedSize(), 2));
    movie.defineBitsLossless(mapped, pattern(mapped.inflatedSize(), 3));
    movie.defineShape(twoTiles(10, 1, 2));
    movie.placeObject(place(1, 10, 0, 0));
    movie.tag(700, QByteArray("recorder marker"), true);
    movie.showFrame();
    // The second frame places its shape 2560 twips to the right, one shape width, before it takes
    // the first one off depth 1.
    movie.defineShape(twoTiles(11, 3, 1));
    movie.placeObject(place(2, 11, 2560, 0));
    movie.removeObject2(1);
    movie.doAction(ActionWriter().stop().end().data());
    movie.showFrame();
    return movie.movie(compression);
}

QByteArray everyRecord(swf::Compression compression)
{
    MovieWriter movie(10);
    movie.fileAttributes(0);
    movie.setBackgroundColor({0x10, 0x20, 0x30, 255});
    movie.frameLabel(QStringLiteral("inicio"), true);

    swf::DefineShape shape4;
    shape4.id = 1;
    shape4.version = 4;
    shape4.bounds = {-20, 2020, -20, 2020};
    shape4.edgeBounds = {0, 2000, 0, 2000};
    shape4.usesNonScalingStrokes = true;
    swf::FillStyle gradient;
    gradient.type = swf::FillType::FocalRadialGradient;
    gradient.gradient.spread = swf::SpreadMode::Reflect;
    gradient.gradient.interpolation = swf::InterpolationMode::LinearRgb;
    gradient.gradient.records = {{0, {255, 0, 0, 255}}, {255, {0, 0, 255, 128}}};
    gradient.focalPoint = -0.5;
    swf::LineStyle line;
    line.width = 40;
    line.startCap = swf::CapStyle::Square;
    line.endCap = swf::CapStyle::None;
    line.join = swf::JoinStyle::Miter;
    line.miterLimitFactor = 2.5;
    line.noHScale = true;
    line.color = {1, 2, 3, 4};
    shape4.shape.styles = {{gradient}, {line}};
    swf::StyleChange change;
    change.moveTo = swf::Point{0, 0};
    change.fill1 = 1;
    change.line = 1;
    // The outline closes: the line ends at (2000, 0), the curve at (1000, 2000), and the last edge
    // returns to (0, 0).
    shape4.shape.records = {change, swf::StraightEdge{2000, 0}, swf::CurvedEdge{0, 1000, -1000, 1000},
                            swf::StraightEdge{-1000, -2000}};
    movie.defineShape(shape4);

    movie.tag(swf::TagCode::JpegTables, QByteArray("\xff\xd8\xff\xd9", 4));
    movie.tag(swf::TagCode::DefineBits, ByteWriter().u16(2).bytes(QByteArray("\xff\xd8\xff\xd9", 4)).data());
    // The 32-bit 4 is the length of the JPEG data and has to follow its size, since the compressed
    // alpha data starts right after it.
    movie.tag(swf::TagCode::DefineBitsJpeg3, ByteWriter()
                                                 .u16(3)
                                                 .u32(4)
                                                 .bytes(QByteArray("\xff\xd8\xff\xd9", 4))
                                                 .bytes(swf::zlibCompress(QByteArray(16, '\x80')))
                                                 .data());
    movie.defineBitsLossless(lossless(4, 2, swf::LosslessFormat::Rgb32, 4), pattern(64, 4));

    ByteWriter font;
    font.u16(5).u8(0x80 | 0x04).u8(1).u8(5).bytes("Arial").u16(1);
    // Both offsets count from the start of this table. The two fields take 4 bytes, so the glyph
    // begins at 4; it is 2 bytes long, so the character codes begin at 6.
    font.u16(4).u16(6);                // offset table and code table offset
    font.u8(0x10).ubits(0, 6).align(); // one empty glyph
    font.u16('A').u16(900).u16(200).i16(0).i16(600);
    font.rect({0, 500, -700, 0}).u16(1).u16('A').u16('V').i16(-40);
    movie.tag(swf::TagCode::DefineFont2, font.data());
    ByteWriter text;
    text.u16(6).rect({0, 2000, 0, 400}).matrix({}).u8(1).u8(8);
    text.u8(0x80 | 0x08 | 0x04 | 0x01).u16(5).rgb({0, 0, 0, 255}).i16(20).u16(240).u8(2);
    // The widths must match the 1 glyph bit and 8 advance bits declared above. Two glyphs take 18
    // bits, hence the align() before the zero byte that ends the text records.
    text.ubits(0, 1).sbits(100, 8).ubits(0, 1).sbits(-3, 8).align().u8(0);
    movie.tag(swf::TagCode::DefineText, text.data());

    const swf::SoundFormat mp3{swf::SoundCompression::Mp3, 3, true, false};
    movie.soundStreamHead({2, mp3, mp3, 1470, 0});
    movie.soundStreamBlock(ByteWriter().u16(1152).i16(0).bytes("\xff\xfb").data());
    // 16-bit stereo takes 4 bytes a sample, so 40 bytes make the 10 samples declared below.
    const QByteArray samples = pattern(40, 7);
    movie.defineSound({7, {swf::SoundCompression::UncompressedLittleEndian, 3, true, true}, 10, samples});
    movie.startSound({7, {}, {false, false, {}, {}, 3, {{0, 32768, 0}}}});
    movie.tag(swf::TagCode::DefineVideoStream, ByteWriter().u16(8).u16(2).u16(320).u16(240).u8(0x03).u8(2).data());
    movie.tag(swf::TagCode::VideoFrame, ByteWriter().u16(8).u16(0).bytes(pattern(30, 8)).data());

    ByteWriter button;
    button.u16(9).u8(0).u16(0);
    button.u8(0x0F).u16(1).u16(1).matrix({}).colorTransform({}, true).u8(0);
    movie.tag(swf::TagCode::DefineButton2, button.data());
    movie.tag(swf::TagCode::DefineButtonCxform,
              ByteWriter().u16(9).colorTransform({128, 128, 128, 256, 10, 0, 0, 0}, false).data());

    MovieWriter sprite;
    swf::PlaceObject inSprite;
    // Blend modes and filters exist only in PlaceObject3, so the version has to be 3.
    inSprite.version = 3;
    inSprite.depth = 1;
    inSprite.characterId = 1;
    inSprite.blendMode = swf::BlendMode::Multiply;
    inSprite.filters = std::vector<swf::Filter>{{swf::FilterType::Blur, QByteArray(9, '\0')}};
    sprite.placeObject(inSprite).doAction(ActionWriter().gotoFrame(0).play().end().data()).showFrame();
    movie.defineSprite(10, 1, sprite);
    movie.tag(swf::TagCode::DoInitAction, ByteWriter().u16(10).bytes(ActionWriter().stop().end().data()).data());

    swf::PlaceObject first;
    first.version = 2;
    first.depth = 1;
    first.characterId = 10;
    first.name = QStringLiteral("reproductor");
    // Multipliers are in 256ths: an alpha of 200 becomes 200 * 128 / 256 - 20 = 80.
    first.colorTransform = swf::ColorTransform{256, 256, 256, 128, 0, 0, 0, -20};
    movie.placeObject(first);
    movie.doAction(ActionWriter().gotoLabel(QStringLiteral("fin")).stop().end().data());
    movie.showFrame();
    return movie.movie(compression);
}

} // namespace swffixtures
