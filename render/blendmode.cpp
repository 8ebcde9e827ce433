/*
 * Composites one premultiplied picture onto another under a Flash blend mode. blendImage clips the
 * layer to the target and runs blendPixel over the overlap. blendPixel settles Invert, Alpha and
 * Erase itself and takes the colour channels of other modes from separable, capped at the result's
 * alpha so that the pixel stays valid premultiplied.
 */
#include "render/blendmode.h"

#include <algorithm>

namespace render {

namespace {

using Mode = swf::BlendMode;

// Channels in 0-255, premultiplied: s and d the layer's and the under pixel's, sa and da their alphas.
int separable(Mode mode, int s, int sa, int d, int da)
{
    // The 127 rounds to the nearest level: 200 * 200 gives 40127 / 255 = 157, where plain division
    // would give 156.
    const auto scaled = [](int a, int b) { return (a * b + 127) / 255; };
    // What each pixel shows where the other does not cover it; zero when both are opaque.
    const int outside = scaled(s, 255 - da) + scaled(d, 255 - sa);
    switch (mode) {
    case Mode::Multiply:
        return scaled(s, d) + outside;
    case Mode::Screen:
        return s + d - scaled(s, d);
    case Mode::Lighten:
        return std::max(scaled(s, da), scaled(d, sa)) + outside;
    case Mode::Darken:
        return std::min(scaled(s, da), scaled(d, sa)) + outside;
    case Mode::Difference:
        return s + d - 2 * std::min(scaled(s, da), scaled(d, sa));
    case Mode::Add:
        return std::min(s + d, 255);
    case Mode::Subtract:
        return std::max(d - s, 0);
    case Mode::HardLight:
        // A layer channel up to half its alpha multiplies, a brighter one screens. Both opaque, s
        // = 200 and d = 100 give 255 - scaled(310, 55) = 188; Overlay tests d instead and gives
        // scaled(400, 100) = 157.
        return (2 * s <= sa ? scaled(2 * s, d) : scaled(sa, da) - scaled(2 * (da - d), sa - s)) + outside;
    case Mode::Overlay:
        return (2 * d <= da ? scaled(2 * s, d) : scaled(sa, da) - scaled(2 * (da - d), sa - s)) + outside;
    default:
        return s + scaled(d, 255 - sa);
    }
}

} // namespace

QRgb blendPixel(QRgb layer, QRgb under, swf::BlendMode mode)
{
    const int sa = qAlpha(layer);
    const int da = qAlpha(under);
    const auto scaled = [](int a, int b) { return (a * b + 127) / 255; };
    switch (mode) {
    case Mode::Invert: {
        // The layer's shape inverts what lies under it; its colours play no part.
        const auto channel = [&](int d) { return scaled(da - d, sa) + scaled(d, 255 - sa); };
        return qRgba(channel(qRed(under)), channel(qGreen(under)), channel(qBlue(under)), da);
    }
    case Mode::Alpha: {
        const auto keep = [&](int d) { return scaled(d, sa); };
        return qRgba(keep(qRed(under)), keep(qGreen(under)), keep(qBlue(under)), keep(da));
    }
    case Mode::Erase: {
        const auto keep = [&](int d) { return scaled(d, 255 - sa); };
        return qRgba(keep(qRed(under)), keep(qGreen(under)), keep(qBlue(under)), keep(da));
    }
    case Mode::Add:
    case Mode::Subtract: {
        // Flash adds and subtracts the colours alone; the alpha is the normal one.
        const int alpha = sa + scaled(da, 255 - sa);
        // The sum can pass the alpha: s, sa, d and da all 100 add up to 200, but the alpha is 100
        // + 61 = 161, so the channel becomes 161.
        const auto channel = [&](int s, int d) { return std::min(separable(mode, s, sa, d, da), alpha); };
        return qRgba(channel(qRed(layer), qRed(under)), channel(qGreen(layer), qGreen(under)),
                     channel(qBlue(layer), qBlue(under)), alpha);
    }
    default: {
        const int alpha = sa + scaled(da, 255 - sa);
        const auto channel = [&](int s, int d) { return std::clamp(separable(mode, s, sa, d, da), 0, alpha); };
        return qRgba(channel(qRed(layer), qRed(under)), channel(qGreen(layer), qGreen(under)),
                     channel(qBlue(layer), qBlue(under)), alpha);
    }
    }
}

void blendImage(QImage &target, const QImage &layer, QPoint at, swf::BlendMode mode)
{
    // Without an overlap the rectangle is empty, its bottom above its top, and the loop never
    // runs. Rows are read as QRgb, so both images need 32-bit pixels.
    const QRect area = QRect(at, layer.size()) & target.rect();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto *out = reinterpret_cast<QRgb *>(target.scanLine(y));
        const auto *in = reinterpret_cast<const QRgb *>(layer.constScanLine(y - at.y()));
        for (int x = area.left(); x <= area.right(); ++x)
            out[x] = blendPixel(in[x - at.x()], out[x], mode);
    }
}

} // namespace render
