#pragma once

#include "swf/filter.h"

#include <QImage>
#include <QMargins>

#include <vector>

namespace render {

using BitmapFilters = std::vector<swf::FilterParameters>;

// How far past an object's pixels its filters draw, at `scale` image pixels to a stage pixel.
QMargins filterMargins(const BitmapFilters &filters, qreal scale);

// Applies the filters in turn to a premultiplied picture whose edges leave room for filterMargins.
void applyFilters(QImage &picture, const BitmapFilters &filters, qreal scale);

// Flash's blur: `passes` box blurs across and down, each `sizeX` and `sizeY` pixels wide in all,
// the later passes wider (the widths are the nearest whole pixels).
void boxBlur(QImage &picture, qreal sizeX, qreal sizeY, int passes);

// The total reach of those passes on either side, in whole pixels.
int blurReach(qreal size, int passes);

} // namespace render
