#pragma once

#include "swf/bitmap.h"
#include "swf/shape.h"

#include <QByteArray>
#include <QImage>

#include <vector>

// Records built in code for the drawing layer's tests and benchmark.
namespace fixtures {

QByteArray zlib(const QByteArray &data);

swf::StyleChange styleChange(std::optional<swf::Point> moveTo, std::optional<quint32> fill0,
                             std::optional<quint32> fill1, std::optional<quint32> line = std::nullopt);

swf::FillStyle solidFill(swf::Rgba color);
// A bitmap placed 1:1 (20 twips a pixel) with its top left corner at (x, y) twips.
swf::FillStyle bitmapFill(quint16 bitmapId, swf::FillType type, qint32 x, qint32 y, double twipsPerPixel = 20);
swf::FillStyle gradientFill(swf::FillType type, const swf::Matrix &matrix, std::vector<swf::GradientRecord> records,
                            swf::SpreadMode spread = swf::SpreadMode::Pad);

// A rectangle drawn clockwise with fill1, in twips.
std::vector<swf::ShapeRecord> rectangle(qint32 x, qint32 y, qint32 width, qint32 height, quint32 fill1,
                                        quint32 line = 0);

// Tiles of `tileTwips` in a grid, fill style (row * columns + column + 1) in each, every inner edge
// drawn once with the tiles on both sides as fill0 and fill1, as screen recorders write them.
std::vector<swf::ShapeRecord> tileGrid(int columns, int rows, qint32 tileTwips);

swf::DefineShape shape(quint16 id, std::vector<swf::FillStyle> fills, std::vector<swf::ShapeRecord> records,
                       std::vector<swf::LineStyle> lines = {});

swf::DefineBitsLossless lossless(int format, bool alpha, int width, int height, int tableSize, QByteArrayView zlib);

// A lossless record of an RGB24 (XRGB) image, its bytes kept in `storage`.
swf::DefineBitsLossless losslessRgb32(quint16 id, const QImage &image, QByteArray &storage);

} // namespace fixtures
