/*
 * Builds small SWF movies in memory, each showing one area of rendering: bitmaps, gradients,
 * strokes, masks, morphs, text or timelines. The helpers make fills, shapes, bitmaps and
 * placements; the functions after them define characters, place them by depth, end each frame with
 * showFrame and return the finished bytes. Helpers mostly take pixels and write twips. Characters
 * are defined before they are placed, and ids must be unique within a movie. Pictures and
 * positions come from fixed formulas, so a movie has the same content on each call.
 */
#include "tests/compare/comparisonmovies.h"

#include "swf/actionwriter.h"
#include "swf/bytewriter.h"
#include "swf/moviewriter.h"
#include "tests/render/renderfixtures.h"

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <cmath>
#include <functional>
#include <vector>

namespace comparison {

namespace {

using fixtures::styleChange;
using swf::ByteWriter;
using swf::MovieWriter;

// SWF lengths are in twips, twenty to a pixel.
constexpr int twips = 20;

swf::Rgba rgba(const QColor &color)
{
    return {quint8(color.red()), quint8(color.green()), quint8(color.blue()), quint8(color.alpha())};
}

MovieWriter newMovie(QSize stage = {160, 120})
{
    // The Rect fields run x min, x max, y min, y max, so the default stage is {0, 3200, 0, 2400}.
    MovieWriter movie(10, swf::Rect{0, stage.width() * twips, 0, stage.height() * twips});
    movie.setBackgroundColor(rgba(QColor(236, 232, 220)));
    return movie;
}

// A rectangle in twips drawn clockwise with fill1.
std::vector<swf::ShapeRecord> rectangle(qint32 x, qint32 y, qint32 width, qint32 height, quint32 fill1)
{
    // The four edges add up to zero, so the outline closes where it began. Fill numbers count from
    // 1, and 0 means no fill; drawn clockwise, the inside lies on the fill1 side.
    return {styleChange(swf::Point{x, y}, 0, fill1), swf::StraightEdge{width, 0}, swf::StraightEdge{0, height},
            swf::StraightEdge{-width, 0}, swf::StraightEdge{0, -height}};
}

// Takes the bounds as given, without checking them against the records or widening them for
// strokes. Version 3 is the default because colours with alpha need at least DefineShape3.
swf::DefineShape shape(quint16 id, swf::Rect bounds, std::vector<swf::FillStyle> fills,
                       std::vector<swf::ShapeRecord> records, std::vector<swf::LineStyle> lines = {}, int version = 3)
{
    swf::DefineShape shape;
    shape.id = id;
    shape.version = version;
    shape.bounds = bounds;
    shape.edgeBounds = bounds;
    shape.shape.styles.fills = std::move(fills);
    shape.shape.styles.lines = std::move(lines);
    shape.shape.records = std::move(records);
    return shape;
}

swf::FillStyle solid(const QColor &color)
{
    swf::FillStyle fill;
    fill.color = rgba(color);
    return fill;
}

// The matrix leads from bitmap pixels to twips of the shape, so a scale of 20 shows the bitmap at
// its own size.
swf::FillStyle bitmapFill(quint16 bitmapId, swf::FillType type, swf::Matrix matrix)
{
    swf::FillStyle fill;
    fill.type = type;
    fill.bitmapId = bitmapId;
    fill.matrix = matrix;
    return fill;
}

// Bitmap pixels to twips, 1:1 with the bitmap's top left corner at (x, y) pixels.
swf::Matrix oneToOne(int x, int y) { return {twips, 0, 0, twips, x * twips, y * twips}; }

// A filled rectangle of `size` pixels whose top left corner is the origin.
swf::DefineShape box(quint16 id, swf::FillStyle fill, QSize size)
{
    // A size of 40 by 30 pixels becomes 800 by 600 twips, filled with the only style, number 1.
    const qint32 w = size.width() * twips;
    const qint32 h = size.height() * twips;
    return shape(id, {0, w, 0, h}, {std::move(fill)}, rectangle(0, 0, w, h, 1));
}

// A shape showing the bitmap 1:1 from the origin, as recorders place tiles.
swf::DefineShape tile(quint16 id, quint16 bitmapId, QSize size)
{
    return box(id, bitmapFill(bitmapId, swf::FillType::NonSmoothedClippedBitmap, oneToOne(0, 0)), size);
}

swf::PlaceObject place(quint16 depth, quint16 characterId, QPointF pixels = {})
{
    swf::PlaceObject place;
    place.version = 2;
    place.depth = depth;
    place.characterId = characterId;
    // Rounded to whole twips: half a pixel becomes 10.
    place.matrix =
        swf::Matrix{1, 0, 0, 1, qint32(std::lround(pixels.x() * twips)), qint32(std::lround(pixels.y() * twips))};
    return place;
}

swf::PlaceObject move(quint16 depth, QPointF pixels)
{
    // The id 0 is just a filler and is cleared on the next line: a move names its object by depth
    // alone, and something must already stand at that depth.
    swf::PlaceObject move = place(depth, 0, pixels);
    move.characterId.reset();
    move.move = true;
    return move;
}

// A picture with detail in every channel, different for every seed: each pixel differs from its
// neighbours, so a shift by one pixel or a wrong channel shows.
QColor pattern(int x, int y, int seed)
{
    // The remainder keeps each channel within 0 to 255 as long as x, y and seed are not negative.
    // For x = 1, y = 0, seed 0 the colour is (23, 3, 11).
    return QColor((x * 23 + y * 5 + seed * 40) % 256, (y * 19 + x * 3 + seed * 90) % 256,
                  ((x ^ y) * 11 + seed * 60) % 256);
}

// Rows of lossless bitmaps with 8 or 15 bits a pixel must fill whole groups of four bytes. The
// count runs from the row's own start; a row of 30 one-byte indices gets two zero bytes.
void appendRow(QByteArray &pixels, qsizetype rowStart)
{
    while ((pixels.size() - rowStart) % 4 != 0)
        pixels.append('\0');
}

void defineRgb24(MovieWriter &movie, quint16 id, QSize size, int seed)
{
    swf::DefineBitsLossless bitmap;
    bitmap.id = id;
    bitmap.format = swf::LosslessFormat::Rgb32;
    bitmap.width = quint16(size.width());
    bitmap.height = quint16(size.height());
    QByteArray pixels;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const QColor c = pattern(x, y, seed);
            // Four bytes a pixel, so rows come out as multiples of four and need no padding.
            const char xrgb[] = {char(0xFF), char(c.red()), char(c.green()), char(c.blue())};
            pixels.append(xrgb, 4);
        }
    }
    movie.defineBitsLossless(bitmap, pixels);
}

void defineRgb15(MovieWriter &movie, quint16 id, QSize size, int seed, int version)
{
    swf::DefineBitsLossless bitmap;
    bitmap.id = id;
    bitmap.version = version;
    bitmap.format = swf::LosslessFormat::Rgb15;
    bitmap.width = quint16(size.width());
    bitmap.height = quint16(size.height());
    QByteArray pixels;
    for (int y = 0; y < size.height(); ++y) {
        const qsizetype rowStart = pixels.size();
        for (int x = 0; x < size.width(); ++x) {
            const QColor c = pattern(x, y, seed);
            // Keeps the top five bits of each channel and writes the high byte first. The colour
            // (23, 3, 11) gives 2, 0 and 1, packed as 0x0801.
            const quint16 value = quint16((c.red() >> 3) << 10 | (c.green() >> 3) << 5 | (c.blue() >> 3));
            pixels.append(char(value >> 8)).append(char(value & 0xFF));
        }
        appendRow(pixels, rowStart);
    }
    movie.defineBitsLossless(bitmap, pixels);
}

// Eight colours in stripes; with alpha, one of them fully transparent and, when translucent, one half
// transparent (premultiplied).
void defineColorMapped(MovieWriter &movie, quint16 id, QSize size, bool alpha, bool translucent)
{
    swf::DefineBitsLossless bitmap;
    bitmap.id = id;
    bitmap.version = alpha ? 2 : 1;
    bitmap.format = swf::LosslessFormat::ColorMapped8;
    bitmap.width = quint16(size.width());
    bitmap.height = quint16(size.height());
    // Must agree with the number of entries written below, and the indices stay under it through
    // the remainder by 8.
    bitmap.colorTableSize = 8;
    QByteArray pixels;
    for (int i = 0; i < 8; ++i) {
        QColor c = pattern(i * 7, i * 3, 1);
        int a = 255;
        if (alpha && i == 2)
            a = 0;
        if (alpha && translucent && i == 5)
            a = 128;
        // Colours are scaled by alpha before they are stored. Entry 5 has red 152, which at alpha
        // 128 becomes 152 * 128 / 255 = 76; at 255 the value is unchanged.
        pixels.append(char(c.red() * a / 255)).append(char(c.green() * a / 255)).append(char(c.blue() * a / 255));
        // The table has four bytes an entry in the version with alpha and three in the other, so
        // this must follow the version chosen above.
        if (alpha)
            pixels.append(char(a));
    }
    // The indices follow the colour table in the same buffer. Stripes are three pixels wide and
    // move on by one colour every five rows.
    for (int y = 0; y < size.height(); ++y) {
        const qsizetype rowStart = pixels.size();
        for (int x = 0; x < size.width(); ++x)
            pixels.append(char((x / 3 + y / 5) % 8));
        appendRow(pixels, rowStart);
    }
    movie.defineBitsLossless(bitmap, pixels);
}

void definePremultipliedArgb(MovieWriter &movie, quint16 id, QSize size, bool translucent)
{
    swf::DefineBitsLossless bitmap;
    bitmap.id = id;
    bitmap.version = 2;
    bitmap.format = swf::LosslessFormat::Rgb32;
    bitmap.width = quint16(size.width());
    bitmap.height = quint16(size.height());
    QByteArray pixels;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const QColor c = pattern(x, y, 3);
            // The condition covers both tests: the first four columns are opaque in either case.
            // Elsewhere alpha varies, as at x = 10, y = 2, where (370 + 22) % 256 = 136.
            const int a = x < 4 || !translucent ? 255 : (x * 37 + y * 11) % 256;
            // Each channel is scaled by alpha, so none can exceed it, as premultiplied pixels
            // require.
            const char argb[] = {char(a), char(c.red() * a / 255), char(c.green() * a / 255), char(c.blue() * a / 255)};
            pixels.append(argb, 4);
        }
    }
    movie.defineBitsLossless(bitmap, pixels);
}

// Calls `define` three times with the index as seed, which lets a caller treat one tile
// differently. Sizes differ so that row padding is exercised too.
QByteArray tilesOf(const std::function<void(MovieWriter &, quint16, QSize, int)> &define)
{
    MovieWriter movie = newMovie();
    const QSize sizes[] = {{64, 64}, {40, 24}, {30, 50}};
    const QPoint positions[] = {{4, 4}, {80, 10}, {100, 60}};
    for (int i = 0; i < 3; ++i) {
        // Bitmaps take odd ids and their shapes the even ones after them: the last tile is bitmap
        // 5, shape 6, depth 3.
        define(movie, quint16(1 + 2 * i), sizes[i], i);
        movie.defineShape(tile(quint16(2 + 2 * i), quint16(1 + 2 * i), sizes[i]));
        movie.placeObject(place(quint16(i + 1), quint16(2 + 2 * i), positions[i]));
    }
    movie.showFrame();
    return movie.movie();
}

// One shape of columns × rows tiles of `tile` pixels, each its own bitmap, the inner edges drawn
// once with a tile on either side.
swf::DefineShape tileGrid(quint16 id, quint16 firstBitmap, int columns, int rows, int tile)
{
    const qint32 size = tile * twips;
    // Fills are listed row by row, the order in which the outline has to number them. With two
    // columns and first bitmap 6, the tile at row 1, column 0 uses bitmap 8, moved down by one
    // tile.
    std::vector<swf::FillStyle> fills;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column)
            fills.push_back(bitmapFill(quint16(firstBitmap + row * columns + column),
                                       swf::FillType::NonSmoothedClippedBitmap, oneToOne(column * tile, row * tile)));
    }
    return shape(id, {0, columns * size, 0, rows * size}, std::move(fills), fixtures::tileGrid(columns, rows, size));
}

swf::GradientRecord stop(quint8 ratio, const QColor &color) { return {ratio, rgba(color)}; }

// The gradient square (32768 twips a side) scaled to `widthPixels` and centred at (x, y) pixels.
swf::Matrix gradientBox(double widthPixels, double heightPixels, double x, double y, double turn = 0)
{
    // A width of 60 pixels is 1200 twips, so the scale is 1200 / 32768, about 0.037. The gradient
    // square has its middle at the origin, so `turn`, in radians, rotates it about its centre.
    const double sx = widthPixels * twips / 32768.0;
    const double sy = heightPixels * twips / 32768.0;
    return {sx * std::cos(turn),
            sx * std::sin(turn),
            -sy * std::sin(turn),
            sy * std::cos(turn),
            qint32(std::lround(x * twips)),
            qint32(std::lround(y * twips))};
}

// The focal point counts only for the focal radial type, where it runs from -1 to 1 across the
// radius.
swf::FillStyle gradient(swf::FillType type, swf::Matrix matrix, swf::SpreadMode spread,
                        std::vector<swf::GradientRecord> records, double focalPoint = 0)
{
    swf::FillStyle fill;
    fill.type = type;
    fill.matrix = matrix;
    fill.gradient.spread = spread;
    fill.gradient.records = std::move(records);
    fill.focalPoint = focalPoint;
    return fill;
}

// Shapes side by side, one fill each, every box `size` pixels with its top left corner at `at`.
QByteArray boxes(const std::vector<std::pair<swf::FillStyle, QRect>> &fills)
{
    MovieWriter movie = newMovie();
    quint16 id = 1;
    for (const auto &[fill, rect] : fills) {
        // Callers give the gradient in stage positions, but each box is drawn from its own origin.
        // A centre at x = 34 in a box starting at 4 therefore becomes 30, and placing the box
        // moves it back.
        swf::FillStyle local = fill;
        local.matrix.translateX -= rect.x() * twips;
        local.matrix.translateY -= rect.y() * twips;
        movie.defineShape(box(id, local, rect.size()));
        // The id serves as depth too, so a later box lies over an earlier one.
        movie.placeObject(place(id, id, rect.topLeft()));
        ++id;
    }
    movie.showFrame();
    return movie.movie();
}

// A glyph in an EM square of `em` units: an L whose stem and foot are a fifth of the square wide.
swf::Shape letterL(int em)
{
    // Whole-number division: 1024 gives units of 102, and 20480 gives 2048. The baseline is y = 0
    // and up is negative, so the stem starts at -8 units and the foot ends on the baseline.
    const qint32 unit = em / 10;
    swf::Shape glyph;
    glyph.records = {styleChange(swf::Point{unit, -8 * unit}, std::nullopt, 1),
                     swf::StraightEdge{2 * unit, 0},
                     swf::StraightEdge{0, 6 * unit},
                     swf::StraightEdge{4 * unit, 0},
                     swf::StraightEdge{0, 2 * unit},
                     swf::StraightEdge{-6 * unit, 0},
                     swf::StraightEdge{0, -8 * unit}};
    return glyph;
}

// DefineFont2 or DefineFont3 of one glyph for the code 'L', no layout.
void defineFont(MovieWriter &movie, quint16 id, int version)
{
    // DefineFont3 measures glyphs twenty times finer than DefineFont2, hence 20480 against 1024.
    const QByteArray glyph = ByteWriter().shape(letterL(version == 3 ? 20480 : 1024), 1, false).data();
    ByteWriter body;
    // The byte 0x04 is the font tag's flag for wide codes, which is why 'L' is written in 16 bits.
    // The 4 before the name is its length.
    body.u16(id).u8(0x04).u8(0).u8(4).bytes("Test").u16(1);
    // Offsets count from the start of the offset table. The table takes two 16-bit entries, so the
    // glyph begins at 4 and the code table right after the glyph.
    body.u16(4).u16(quint16(4 + glyph.size())).bytes(glyph).u16('L');
    movie.tag(version == 3 ? swf::TagCode::DefineFont3 : swf::TagCode::DefineFont2, body.data());
}

// One text record: the font, its colour, where the line starts and how high it is, then the glyphs.
void textRecord(ByteWriter &body, quint16 font, const QColor &color, QPoint start, int heightPixels, int glyphs,
                int advancePixels)
{
    // The flag bits announce a font, a colour, a y and an x offset, and the fields must then
    // follow in the fixed order: font, colour, x, y, height.
    body.u8(0x80 | 0x08 | 0x04 | 0x02 | 0x01).u16(font).rgb(rgba(color));
    body.i16(qint16(start.x() * twips)).i16(qint16(start.y() * twips)).u16(quint16(heightPixels * twips));
    body.u8(quint8(glyphs));
    // Each glyph is index 0 in one bit and its advance in 12 signed bits. These widths must equal
    // the two written in the text tag's header, and an advance must stay below 2048 twips, about
    // 102 pixels.
    for (int i = 0; i < glyphs; ++i)
        body.ubits(0, 1).sbits(advancePixels * twips, 12);
    // The next record starts on a whole byte: four glyphs take 52 bits and are filled up to 56.
    body.align();
}

} // namespace

QByteArray rgb15Tiles()
{
    return tilesOf([](MovieWriter &movie, quint16 id, QSize size, int seed) {
        // DefineBitsLossless2 with RGB15 occurs in real files and shows as in Flash.
        defineRgb15(movie, id, size, seed, seed == 2 ? 2 : 1);
    });
}

QByteArray rgb24Tiles() { return tilesOf(defineRgb24); }

// Only the middle tile, seed 1, has alpha, so `translucent` changes nothing in the other two.
QByteArray colorMappedTiles(bool translucent)
{
    return tilesOf([translucent](MovieWriter &movie, quint16 id, QSize size, int seed) {
        defineColorMapped(movie, id, size, seed == 1, translucent);
    });
}

// The first tile carries alpha and the other two are opaque.
QByteArray premultipliedArgbTiles(bool translucent)
{
    return tilesOf([translucent](MovieWriter &movie, quint16 id, QSize size, int seed) {
        if (seed == 0)
            definePremultipliedArgb(movie, id, size, translucent);
        else
            defineRgb24(movie, id, size, seed);
    });
}

// The grids use bitmaps 1 to 2, 3 to 5 and 6 to 9, which takes up the nine defined here; shape ids
// start at 20 to stay clear of them.
QByteArray sharedEdgeTiles()
{
    MovieWriter movie = newMovie();
    for (quint16 id = 1; id <= 9; ++id)
        defineRgb24(movie, id, {24, 24}, id);
    movie.defineShape(tileGrid(20, 1, 2, 1, 24));
    movie.defineShape(tileGrid(21, 3, 3, 1, 24));
    movie.defineShape(tileGrid(22, 6, 2, 2, 24));
    movie.placeObject(place(1, 20, {4, 4}));
    movie.placeObject(place(2, 21, {60, 4}));
    movie.placeObject(place(3, 22, {30, 50}));
    movie.showFrame();
    return movie.movie();
}

// Imitates a screen recording: a base picture of tiles, then small patches laid over it, each with
// a new bitmap, shape and depth.
QByteArray recording()
{
    MovieWriter movie = newMovie({256, 192});
    quint16 id = 1;
    quint16 depth = 1;
    // Advances the captured counters, id by two and depth by one, so a later tile covers what it
    // overlaps.
    const auto addTile = [&](QSize size, QPoint at) {
        defineRgb24(movie, id, size, id);
        movie.defineShape(tile(quint16(id + 1), id, size));
        movie.placeObject(place(depth++, quint16(id + 1), at));
        id = quint16(id + 2);
    };
    // Four tiles fill the first row and two start the second, leaving the rest of the stage bare.
    for (int i = 0; i < 6; ++i)
        addTile({64, 64}, {(i % 4) * 64, (i / 4) * 64});
    movie.showFrame();
    // Frames divisible by 3, other than 15, add nothing and repeat the picture before them. Frame
    // 15 lays a full row of eight tiles at y = 128.
    for (int frame = 2; frame <= 24; ++frame) {
        if (frame == 15) {
            for (int i = 0; i < 8; ++i)
                addTile({32, 32}, {(i % 8) * 32, 128 + (i / 8) * 32});
        } else if (frame % 3 != 0) {
            // The remainders are the stage size less 16, so the patch stays inside. Frame 4 puts
            // it at (148, 92).
            addTile({16, 16}, {(frame * 37) % 240, (frame * 23) % 176});
            if (frame % 4 == 0)
                addTile({64, 64}, {128, 64});
        }
        // Depth 2 is the second base tile, at (64, 0); taking it away bares whatever lies beneath.
        if (frame == 20)
            movie.removeObject2(2);
        movie.showFrame();
    }
    return movie.movie();
}

QByteArray solidFills()
{
    // The third box is half transparent and overlaps the two before it, so blending over a fill
    // and over the background both show.
    return boxes({{solid(QColor(200, 30, 30)), {4, 4, 40, 30}},
                  {solid(QColor(20, 120, 220)), {50, 4, 40, 30}},
                  {solid(QColor(20, 160, 60, 128)), {30, 20, 40, 30}},
                  {solid(QColor(0, 0, 0, 40)), {100, 60, 50, 50}}});
}

QByteArray linearGradients()
{
    using swf::FillType;
    using swf::SpreadMode;
    // The first gradient is as wide as its box. The others are narrower, so the spread mode
    // decides the colours outside: the second spans x 90 to 110 in a box from 70 to 130.
    const std::vector<swf::GradientRecord> colors = {stop(0, Qt::red), stop(128, QColor(255, 255, 0)),
                                                     stop(255, Qt::blue)};
    return boxes(
        {{gradient(FillType::LinearGradient, gradientBox(60, 60, 34, 24), SpreadMode::Pad, colors), {4, 4, 60, 40}},
         {gradient(FillType::LinearGradient, gradientBox(20, 20, 100, 24), SpreadMode::Pad, colors), {70, 4, 60, 40}},
         {gradient(FillType::LinearGradient, gradientBox(20, 20, 34, 80, 0.5), SpreadMode::Reflect, colors),
          {4, 60, 60, 50}},
         {gradient(FillType::LinearGradient, gradientBox(20, 20, 100, 80), SpreadMode::Repeat,
                   {stop(0, QColor(0, 0, 0, 255)), stop(255, QColor(255, 255, 255, 120))}),
          {70, 60, 60, 50}}});
}

QByteArray radialGradients()
{
    using swf::FillType;
    using swf::SpreadMode;
    // The second gradient is wider than it is high, giving ellipses. The focal ones move the
    // centre to either side, the last along an axis turned by 0.8 radians.
    const std::vector<swf::GradientRecord> colors = {stop(0, Qt::white), stop(100, QColor(0, 180, 90)),
                                                     stop(255, QColor(40, 0, 80))};
    return boxes(
        {{gradient(FillType::RadialGradient, gradientBox(50, 50, 34, 29), SpreadMode::Pad, colors), {4, 4, 60, 50}},
         {gradient(FillType::RadialGradient, gradientBox(24, 16, 100, 29), SpreadMode::Reflect, colors),
          {70, 4, 60, 50}},
         {gradient(FillType::FocalRadialGradient, gradientBox(50, 50, 34, 87), SpreadMode::Pad, colors, 0.6),
          {4, 62, 60, 50}},
         {gradient(FillType::FocalRadialGradient, gradientBox(30, 30, 100, 87, 0.8), SpreadMode::Pad, colors, -0.5),
          {70, 62, 60, 50}}});
}

QByteArray bitmapFills()
{
    using swf::FillType;
    MovieWriter movie = newMovie();
    defineRgb24(movie, 1, {8, 6}, 4);
    // Clipped fills cover the bitmap exactly: beyond it, Flash (and we) repeat its edge pixels where
    // Ruffle's canvas leaves the shape empty.
    const QRect boxesAt[] = {{4, 4, 24, 18},   {44, 4, 24, 18}, {84, 4, 36, 30},
                             {124, 4, 32, 30}, {4, 50, 70, 60}, {84, 50, 70, 60}};
    const FillType types[] = {FillType::ClippedBitmap,   FillType::NonSmoothedClippedBitmap,
                              FillType::RepeatingBitmap, FillType::NonSmoothedRepeatingBitmap,
                              FillType::RepeatingBitmap, FillType::NonSmoothedRepeatingBitmap};
    for (int i = 0; i < 6; ++i) {
        const QRect &rect = boxesAt[i];
        // One bitmap pixel covers three stage pixels, so 8 by 6 becomes 24 by 18, just the size of
        // the two clipped boxes. The repeating fills start 4 pixels in, so the pattern must also
        // continue to the left and above.
        swf::Matrix matrix{3 * twips, 0, 0, 3 * twips, i < 2 ? 0 : 4 * twips, i < 2 ? 0 : 4 * twips};
        // The last two boxes turn the pattern by 0.4 radians at a scale of 2.5, once smoothed and
        // once not.
        if (i >= 4) {
            const double turn = 0.4;
            matrix = {2.5 * twips * std::cos(turn),
                      2.5 * twips * std::sin(turn),
                      -2.5 * twips * std::sin(turn),
                      2.5 * twips * std::cos(turn),
                      20 * twips,
                      6 * twips};
        }
        movie.defineShape(box(quint16(10 + i), bitmapFill(1, types[i], matrix), rect.size()));
        movie.placeObject(place(quint16(1 + i), quint16(10 + i), rect.topLeft()));
    }
    movie.showFrame();
    return movie.movie();
}

QByteArray lineStyles()
{
    using swf::CapStyle;
    using swf::JoinStyle;
    MovieWriter movie = newMovie();
    const std::pair<CapStyle, JoinStyle> styles[] = {
        {CapStyle::None, JoinStyle::Bevel}, {CapStyle::Square, JoinStyle::Miter}, {CapStyle::Round, JoinStyle::Round}};
    for (int i = 0; i < 3; ++i) {
        swf::LineStyle line;
        line.width = 8 * twips;
        line.color = rgba(QColor(30 + 80 * i, 60, 200 - 60 * i));
        line.startCap = line.endCap = styles[i].first;
        line.join = styles[i].second;
        // The corner's miter is about 2.1 times the line width, under this limit, so the mitered
        // line keeps its point.
        line.miterLimitFactor = 4;
        const qint32 x = (12 + i * 50) * twips;
        // Two edges form a peak 30 pixels wide and 28 high, with two free ends for the caps and
        // one corner for the join.
        std::vector<swf::ShapeRecord> records = {styleChange(swf::Point{x, 40 * twips}, std::nullopt, std::nullopt, 1),
                                                 swf::StraightEdge{15 * twips, -28 * twips},
                                                 swf::StraightEdge{15 * twips, 28 * twips}};
        // Version 4 is needed here, as earlier shape tags can't store caps and joins.
        swf::DefineShape shape4 = shape(quint16(1 + i), {x - 8 * twips, x + 38 * twips, 4 * twips, 48 * twips}, {},
                                        std::move(records), {line}, 4);
        shape4.usesScalingStrokes = true;
        movie.defineShape(shape4);
        movie.placeObject(place(quint16(1 + i), quint16(1 + i)));
    }
    // Hairlines, one of them horizontal: its edges alone enclose nothing.
    swf::LineStyle hairline;
    hairline.width = 1 * twips;
    hairline.color = rgba(Qt::black);
    std::vector<swf::ShapeRecord> hairlines = {
        styleChange(swf::Point{10 * twips, 70 * twips}, std::nullopt, std::nullopt, 1),
        swf::StraightEdge{140 * twips, 0},
        styleChange(swf::Point{10 * twips, 80 * twips}, std::nullopt, std::nullopt, 1),
        swf::StraightEdge{140 * twips, 20 * twips}};
    movie.defineShape(
        shape(10, {9 * twips, 151 * twips, 69 * twips, 101 * twips}, {}, std::move(hairlines), {hairline}, 3));
    // Half a pixel down, the horizontal line's one-pixel stroke covers y 70 to 71 instead of half
    // of two rows.
    movie.placeObject(place(10, 10, {0, 0.5}));
    movie.showFrame();
    return movie.movie();
}

QByteArray zeroHeightHairline()
{
    // The bounds below have equal top and bottom, so anything sized by them alone would have no
    // height, though the stroke itself is one pixel thick.
    MovieWriter movie = newMovie();
    swf::LineStyle hairline;
    hairline.width = 1 * twips;
    hairline.color = rgba(QColor(200, 0, 0));
    std::vector<swf::ShapeRecord> records = {
        styleChange(swf::Point{10 * twips, 60 * twips}, std::nullopt, std::nullopt, 1),
        swf::StraightEdge{140 * twips, 0}};
    // Bounds as some writers give them: those of the edges, without the stroke's width.
    movie.defineShape(shape(1, {10 * twips, 150 * twips, 60 * twips, 60 * twips}, {}, std::move(records), {hairline}));
    movie.placeObject(place(1, 1, {0, 0.5}));
    movie.showFrame();
    return movie.movie();
}

QByteArray colorTransforms()
{
    MovieWriter movie = newMovie();
    defineRgb24(movie, 1, {48, 48}, 5);
    movie.defineShape(tile(2, 1, {48, 48}));
    movie.defineShape(box(3, solid(QColor(90, 140, 200)), {48, 48}));
    const QPoint positions[] = {{4, 4}, {56, 4}, {108, 4}, {4, 60}, {56, 60}, {108, 60}};
    // Four multipliers, where 256 means one, then four amounts to add, in the order red, green,
    // blue, alpha. The last turns (90, 140, 200) into about (222, 135, 50); the third inverts red.
    const swf::ColorTransform transforms[] = {
        {128, 256, 64, 256, 60, -20, 100, 0},  {256, 256, 256, 128, 0, 0, 0, 0},
        {-256, 256, 256, 256, 255, 0, 0, 0},   {300, 100, 256, 256, -40, 80, 10, 0},
        {256, 256, 256, 200, 30, 30, 30, -20}, {64, 64, 64, 256, 200, 100, 0, 0}};
    for (int i = 0; i < 6; ++i) {
        swf::PlaceObject object = place(quint16(1 + i), i < 3 ? 2 : 3, positions[i]);
        object.colorTransform = transforms[i];
        movie.placeObject(object);
    }
    movie.showFrame();
    return movie.movie();
}

QByteArray clipMasks()
{
    MovieWriter movie = newMovie();
    defineRgb24(movie, 1, {64, 64}, 6);
    movie.defineShape(tile(2, 1, {64, 64}));
    movie.defineShape(box(3, solid(Qt::black), {40, 30}));
    // Four quadratic curves, each with its control point at a corner of the square, make a
    // near-circle. The first runs from (30, 0) by (60, 0) to (60, 30) pixels.
    const qint32 r = 30 * twips;
    std::vector<swf::ShapeRecord> round = {styleChange(swf::Point{r, 0}, std::nullopt, 1), swf::CurvedEdge{r, 0, 0, r},
                                           swf::CurvedEdge{0, r, -r, 0}, swf::CurvedEdge{-r, 0, 0, -r},
                                           swf::CurvedEdge{0, -r, r, 0}};
    movie.defineShape(shape(4, {0, 2 * r, 0, 2 * r}, {solid(Qt::black)}, std::move(round)));

    swf::PlaceObject square = place(1, 3, {14, 20});
    // A mask clips the depths above its own up to and including this one, here 2 and 3, and isn't
    // painted itself.
    square.clipDepth = 3;
    movie.placeObject(square);
    movie.placeObject(place(2, 2, {4, 4}));
    movie.placeObject(place(3, 2, {30, 40}));
    movie.placeObject(place(4, 2, {20, 50})); // above the mask's depths: not clipped
    swf::PlaceObject circle = place(10, 4, {90, 30});
    circle.clipDepth = 11;
    movie.placeObject(circle);
    movie.placeObject(place(11, 2, {84, 24}));
    movie.showFrame();
    return movie.movie();
}

QByteArray nestedMasks()
{
    MovieWriter movie = newMovie();
    defineRgb24(movie, 1, {64, 64}, 7);
    movie.defineShape(tile(2, 1, {64, 64}));
    movie.defineShape(box(3, solid(Qt::black), {50, 50}));
    movie.defineShape(box(4, solid(Qt::black), {30, 80}));
    // The sprite has its own depth list, so its depths 1 and 2 don't meet those of the main movie.
    MovieWriter inner;
    swf::PlaceObject innerMask = place(1, 4, {20, 0});
    innerMask.clipDepth = 2;
    inner.placeObject(innerMask);
    inner.placeObject(place(2, 2, {0, 10}));
    inner.showFrame();
    movie.defineSprite(5, 1, inner);

    // Both masks apply to the tile. On the stage the outer covers 30 to 80 both ways and the inner
    // x 30 to 60, y 10 to 90, so x 30 to 60 and y 30 to 80 remain visible.
    swf::PlaceObject outer = place(1, 3, {30, 30});
    outer.clipDepth = 2;
    movie.placeObject(outer);
    movie.placeObject(place(2, 5, {10, 10}));
    movie.showFrame();
    return movie.movie();
}

QByteArray morphShape()
{
    MovieWriter movie = newMovie();
    const std::vector<swf::ShapeRecord> start = rectangle(10 * twips, 10 * twips, 20 * twips, 20 * twips, 1);
    swf::Shape startEdges;
    startEdges.records = start;
    swf::Shape endEdges;
    // The end shape names no fills, as the start shape sets them. Its edges pair with the start's
    // in order, so both need the same number.
    endEdges.records = {styleChange(swf::Point{80 * twips, 50 * twips}, std::nullopt, std::nullopt),
                        swf::StraightEdge{70 * twips, 0}, swf::StraightEdge{0, 60 * twips},
                        swf::StraightEdge{-70 * twips, 0}, swf::StraightEdge{0, -60 * twips}};
    ByteWriter styles;
    // One fill of solid type with its start and end colours, then a count of zero line styles.
    styles.u8(1).u8(0x00).rgba(rgba(QColor(220, 40, 40))).rgba(rgba(QColor(40, 40, 220, 160))).u8(0);
    const QByteArray startBytes = ByteWriter().shape(startEdges, 3, false).data();
    ByteWriter body;
    body.u16(1)
        .rect({10 * twips, 30 * twips, 10 * twips, 30 * twips})
        .rect({80 * twips, 150 * twips, 50 * twips, 110 * twips});
    // The distance from just after this field to the end edges: the styles and the start edges lie
    // between.
    body.u32(quint32(styles.data().size() + startBytes.size()));
    body.bytes(styles.data()).bytes(startBytes).bytes(ByteWriter().shape(endEdges, 3, false).data());
    movie.tag(swf::TagCode::DefineMorphShape, body.data());

    const quint16 ratios[] = {0, 16384, 32768, 65535};
    for (int i = 0; i < 4; ++i) {
        // The first frame places the shape and later ones move it at the same depth with a new
        // ratio. At 32768, about half way, the left edge is near x = 45 pixels, between 10 and 80.
        swf::PlaceObject object = i == 0 ? place(1, 1) : move(1, {});
        object.ratio = ratios[i];
        movie.placeObject(object).showFrame();
    }
    return movie.movie();
}

QByteArray staticText()
{
    MovieWriter movie = newMovie();
    defineFont(movie, 1, 2);
    defineFont(movie, 2, 3);
    ByteWriter body;
    // The last two bytes are the bit widths for glyph index and advance, which must match what
    // textRecord writes.
    body.u16(3).rect({0, 150 * twips, 0, 110 * twips}).matrix({}).u8(1).u8(12);
    textRecord(body, 1, QColor(20, 20, 120), {6, 50}, 40, 4, 34);
    textRecord(body, 2, QColor(150, 30, 30), {10, 100}, 24, 6, 22);
    // A zero byte ends the list of text records.
    body.u8(0);
    movie.tag(swf::TagCode::DefineText, body.data());
    movie.placeObject(place(1, 3));
    movie.showFrame();
    return movie.movie();
}

QByteArray sprite()
{
    MovieWriter movie = newMovie();
    movie.defineShape(box(1, solid(QColor(200, 60, 20)), {20, 20}));
    movie.defineShape(box(2, solid(QColor(20, 60, 200)), {12, 30}));
    // Frames hold only changes: what was placed in one stays until it is moved or removed.
    MovieWriter timeline;
    timeline.placeObject(place(1, 1)).showFrame();
    timeline.placeObject(move(1, {20, 10})).placeObject(place(2, 2, {0, 30})).showFrame();
    timeline.placeObject(move(1, {40, 0})).removeObject2(2).showFrame();
    movie.defineSprite(3, 3, timeline);
    // Seven main frames outlast the sprite's three, so its own timeline starts over while the main
    // one moves it along. Frame 2 puts it at (30, 20).
    for (int frame = 1; frame <= 7; ++frame) {
        movie.placeObject(frame == 1 ? place(1, 3, {10, 10}) : move(1, QPointF(10 + frame * 10, 10 + frame * 5)));
        movie.showFrame();
    }
    return movie.movie();
}

QByteArray stoppedMovie()
{
    MovieWriter movie = newMovie();
    for (quint16 i = 1; i <= 4; ++i)
        movie.defineShape(box(i, solid(pattern(i * 30, i * 10, i)), {30, 30}));
    for (quint16 frame = 1; frame <= 4; ++frame) {
        movie.placeObject(frame == 1 ? place(1, 1, {10, 10}) : move(1, {10.0 + frame * 20, 10}));
        // Depth frame + 1 leaves depth 1 to the moving box, and each frame adds a box, so the
        // picture tells which frame is shown.
        movie.placeObject(place(frame + 1, frame, {frame * 30.0, 70}));
        // Playback rests on this frame, with two boxes in the lower row; frames 3 and 4 still hold
        // content that plain playing doesn't reach.
        if (frame == 2)
            movie.doAction(swf::ActionWriter().stop().end().data());
        movie.showFrame();
    }
    return movie.movie();
}

QByteArray loopingMovie()
{
    MovieWriter movie = newMovie();
    movie.defineShape(box(1, solid(QColor(30, 140, 60)), {30, 30}));
    movie.defineShape(box(2, solid(QColor(140, 30, 160)), {20, 20}));
    movie.placeObject(place(1, 1, {10, 10})).showFrame();
    movie.placeObject(move(1, {60, 40})).placeObject(place(2, 2, {100, 80})).showFrame();
    // After this last frame the movie starts over, and the first box must be back at (10, 10) with
    // the second gone.
    movie.placeObject(move(1, {110, 70})).removeObject2(2).showFrame();
    return movie.movie();
}

QByteArray abuttingTiles()
{
    MovieWriter movie(10, swf::Rect{0, 80 * twips, 0, 60 * twips});
    // White lies behind dark tiles, so a gap between neighbours would stand out.
    movie.setBackgroundColor(rgba(Qt::white));
    defineRgb24(movie, 1, {20, 20}, 0);
    swf::DefineBitsLossless dark;
    dark.id = 2;
    dark.width = dark.height = 20;
    QByteArray pixels;
    for (int i = 0; i < 400; ++i)
        pixels.append(char(0xFF)).append(char(20)).append(char(40)).append(char(60));
    movie.defineBitsLossless(dark, pixels);
    movie.defineShape(tile(3, 2, {20, 20}));
    movie.defineShape(tile(4, 1, {20, 20}));
    // Four tiles of 20 pixels span the stage's 80. The rows meet at y = 30, so tiles touch
    // sideways and from above.
    for (quint16 i = 0; i < 4; ++i) {
        movie.placeObject(place(quint16(1 + i), 3, {i * 20.0, 10}));
        movie.placeObject(place(quint16(5 + i), 4, {i * 20.0, 30}));
    }
    movie.showFrame();
    return movie.movie();
}

} // namespace comparison
