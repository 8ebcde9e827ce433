#pragma once

#include "swf/placeobject.h"

#include <QImage>
#include <QPoint>

namespace render {

// One premultiplied pixel of a layer blended onto one of what lies under it, as Flash blends them.
QRgb blendPixel(QRgb layer, QRgb under, swf::BlendMode mode);

// Blends `layer` onto `target` (both premultiplied) with its top left at `at`.
void blendImage(QImage &target, const QImage &layer, QPoint at, swf::BlendMode mode);

} // namespace render
