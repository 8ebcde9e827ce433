/*
 * Applies a colour transform to single colours, premultiplied pixels and whole images, and
 * combines nested transforms into one. All the applying goes through channel(), which clamps once,
 * after the addition.
 */
#include "render/colortransform.h"

#include <algorithm>

namespace render {

namespace {

// 200 with multiplier 128 and add 20 gives 100 + 20 = 120; with 256 and 100 it gives 300, clamped
// to 255.
int channel(int value, int multiply, int add) { return std::clamp(value * multiply / 256 + add, 0, 255); }

} // namespace

QColor ColorTransform::apply(const QColor &color) const
{
    const QRgb c = color.rgba();
    return QColor(channel(qRed(c), multiply[0], add[0]), channel(qGreen(c), multiply[1], add[1]),
                  channel(qBlue(c), multiply[2], add[2]), channel(qAlpha(c), multiply[3], add[3]));
}

QRgb ColorTransform::applyPremultiplied(QRgb pixel) const
{
    // The transform is defined on straight colour. A fully transparent pixel unpremultiplies to
    // zero, so only the add terms can give it colour.
    const QRgb c = qUnpremultiply(pixel);
    return qPremultiply(qRgba(channel(qRed(c), multiply[0], add[0]), channel(qGreen(c), multiply[1], add[1]),
                              channel(qBlue(c), multiply[2], add[2]), channel(qAlpha(c), multiply[3], add[3])));
}

QImage ColorTransform::apply(const QImage &premultiplied) const
{
    // Shares the pixels when the format already matches; scanLine() detaches, so the input stays
    // unchanged.
    QImage out = premultiplied.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            line[x] = applyPremultiplied(line[x]);
    }
    return out;
}

ColorTransform ColorTransform::then(const ColorTransform &outer) const
{
    ColorTransform result;
    for (int i = 0; i < 4; ++i) {
        result.multiply[i] = multiply[i] * outer.multiply[i] / 256;
        // The inner add is scaled by the outer multiplier: 100 under multiplier 128 and add 10
        // becomes 60.
        result.add[i] = add[i] * outer.multiply[i] / 256 + outer.add[i];
    }
    return result;
}

} // namespace render
