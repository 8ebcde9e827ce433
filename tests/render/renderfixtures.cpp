/*
 * Builds shape, fill and bitmap records in memory, so that tests can drive the drawing code
 * without writing a movie first. Coordinates are in twips, and the style numbers in edge records
 * count from 1, with 0 for no fill or line. The path helpers return edge lists, which shape()
 * joins with the fill and line tables those numbers point into. The bitmap records only refer to
 * their compressed bytes, so the caller has to keep the byte array alive and unchanged while a
 * record is in use.
 */
#include "tests/render/renderfixtures.h"

namespace fixtures {

QByteArray zlib(const QByteArray &data)
{
    // qCompress writes a four-byte length before the zlib stream.
    return qCompress(data).mid(4);
}

// An absent value leaves that part of the current style as it was, whereas 0 switches the fill or
// line off.
swf::StyleChange styleChange(std::optional<swf::Point> moveTo, std::optional<quint32> fill0,
                             std::optional<quint32> fill1, std::optional<quint32> line)
{
    swf::StyleChange change;
    change.moveTo = moveTo;
    change.fill0 = fill0;
    change.fill1 = fill1;
    change.line = line;
    return change;
}

swf::FillStyle solidFill(swf::Rgba color)
{
    swf::FillStyle fill;
    fill.color = color;
    return fill;
}

swf::FillStyle bitmapFill(quint16 bitmapId, swf::FillType type, qint32 x, qint32 y, double twipsPerPixel)
{
    swf::FillStyle fill;
    fill.type = type;
    fill.bitmapId = bitmapId;
    // The matrix maps bitmap pixels to shape twips: 80 twips per pixel makes each bitmap pixel
    // four screen pixels wide at normal size.
    fill.matrix = {twipsPerPixel, 0, 0, twipsPerPixel, x, y};
    return fill;
}

swf::FillStyle gradientFill(swf::FillType type, const swf::Matrix &matrix, std::vector<swf::GradientRecord> records,
                            swf::SpreadMode spread)
{
    swf::FillStyle fill;
    fill.type = type;
    fill.matrix = matrix;
    fill.gradient.records = std::move(records);
    fill.gradient.spread = spread;
    return fill;
}

std::vector<swf::ShapeRecord> rectangle(qint32 x, qint32 y, qint32 width, qint32 height, quint32 fill1, quint32 line)
{
    // The four edges add up to zero, so the outline closes where it began. With y pointing down,
    // the inside lies to the right of each edge, which is the fill1 side.
    return {styleChange(swf::Point{x, y}, 0, fill1, line), swf::StraightEdge{width, 0}, swf::StraightEdge{0, height},
            swf::StraightEdge{-width, 0}, swf::StraightEdge{0, -height}};
}

std::vector<swf::ShapeRecord> tileGrid(int columns, int rows, qint32 tileTwips)
{
    // Places outside the grid give 0, so border edges have a fill on one side and nothing on the
    // other.
    const auto tile = [&](int column, int row) -> quint32 {
        if (column < 0 || row < 0 || column >= columns || row >= rows)
            return 0;
        return quint32(row * columns + column + 1);
    };
    // A 2 by 1 grid gives four horizontal and three vertical edges, each behind its own move, so
    // 14 records.
    std::vector<swf::ShapeRecord> records;
    // A rightward edge has the tile below it on its fill1 side, a downward edge the tile on its left.
    for (int row = 0; row <= rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            records.push_back(
                styleChange(swf::Point{column * tileTwips, row * tileTwips}, tile(column, row - 1), tile(column, row)));
            records.push_back(swf::StraightEdge{tileTwips, 0});
        }
    }
    for (int column = 0; column <= columns; ++column) {
        for (int row = 0; row < rows; ++row) {
            // The inner edge of a 2 by 1 grid gets fill0 = 2 and fill1 = 1 here.
            records.push_back(
                styleChange(swf::Point{column * tileTwips, row * tileTwips}, tile(column, row), tile(column - 1, row)));
            records.push_back(swf::StraightEdge{0, tileTwips});
        }
    }
    return records;
}

swf::DefineShape shape(quint16 id, std::vector<swf::FillStyle> fills, std::vector<swf::ShapeRecord> records,
                       std::vector<swf::LineStyle> lines)
{
    swf::DefineShape shape;
    shape.id = id;
    shape.version = 3;
    shape.shape.styles.fills = std::move(fills);
    shape.shape.styles.lines = std::move(lines);
    shape.shape.records = std::move(records);
    return shape;
}

swf::DefineBitsLossless lossless(int format, bool alpha, int width, int height, int tableSize, QByteArrayView zlib)
{
    swf::DefineBitsLossless bits;
    bits.version = alpha ? 2 : 1;
    // The cast takes numbers outside the enum too, which lets a test ask for an unknown format.
    bits.format = swf::LosslessFormat(format);
    bits.width = quint16(width);
    bits.height = quint16(height);
    bits.colorTableSize = tableSize;
    bits.zlibData = zlib;
    return bits;
}

swf::DefineBitsLossless losslessRgb32(quint16 id, const QImage &image, QByteArray &storage)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    QByteArray pixels;
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb p = rgb.pixel(x, y);
            // Four bytes a pixel keep the rows 32-bit aligned without padding.
            const char argb[] = {char(0xFF), char(qRed(p)), char(qGreen(p)), char(qBlue(p))};
            pixels.append(argb, 4);
        }
    }
    // The storage is filled before the record refers to it; a later change to it would leave the
    // record pointing at stale bytes.
    storage = zlib(pixels);
    swf::DefineBitsLossless bits;
    bits.id = id;
    bits.format = swf::LosslessFormat::Rgb32;
    bits.width = quint16(rgb.width());
    bits.height = quint16(rgb.height());
    bits.zlibData = storage;
    return bits;
}

} // namespace fixtures
