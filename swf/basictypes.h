#pragma once

#include <QtGlobal>

namespace swf {

class ByteReader;

// Coordinates are in twips (1/20 pixel) unless a field says otherwise.
struct Point
{
    qint32 x = 0;
    qint32 y = 0;
    bool operator==(const Point &) const = default;
};

struct Rect
{
    qint32 xMin = 0;
    qint32 xMax = 0;
    qint32 yMin = 0;
    qint32 yMax = 0;
    qint32 width() const { return xMax - xMin; }
    qint32 height() const { return yMax - yMin; }
    bool operator==(const Rect &) const = default;
};

// x' = x * scaleX + y * rotateSkew1 + translateX, y' = x * rotateSkew0 + y * scaleY + translateY;
// as a QTransform: (scaleX, rotateSkew0, rotateSkew1, scaleY, translateX, translateY).
// The factors are 16.16 fixed point in the file, exact in a double.
struct Matrix
{
    double scaleX = 1;
    double rotateSkew0 = 0;
    double rotateSkew1 = 0;
    double scaleY = 1;
    qint32 translateX = 0;
    qint32 translateY = 0;
    bool operator==(const Matrix &) const = default;
};

struct Rgba
{
    quint8 r = 0;
    quint8 g = 0;
    quint8 b = 0;
    quint8 a = 255;
    bool operator==(const Rgba &) const = default;
};

// CXFORM and CXFORMWITHALPHA: result = clamp(value * multiplier / 256 + add). Multipliers are 8.8 fixed
// point (256 is 1.0); a CXFORM leaves alpha as it is.
struct ColorTransform
{
    qint16 redMultiplier = 256;
    qint16 greenMultiplier = 256;
    qint16 blueMultiplier = 256;
    qint16 alphaMultiplier = 256;
    qint16 redAdd = 0;
    qint16 greenAdd = 0;
    qint16 blueAdd = 0;
    qint16 alphaAdd = 0;
    bool isIdentity() const { return *this == ColorTransform{}; }
    bool operator==(const ColorTransform &) const = default;
};

Rect readRect(ByteReader &reader);
Matrix readMatrix(ByteReader &reader);
ColorTransform readColorTransform(ByteReader &reader);          // CXFORM
ColorTransform readColorTransformWithAlpha(ByteReader &reader); // CXFORMWITHALPHA
Rgba readRgb(ByteReader &reader);
Rgba readRgba(ByteReader &reader);

} // namespace swf
