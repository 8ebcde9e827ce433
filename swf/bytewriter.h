#pragma once

#include "swf/basictypes.h"
#include "swf/shape.h"
#include "swf/sound.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace swf {

// Little-endian bytes and most-significant-first bit fields; byte writes flush a partial bit byte.
// The records are encoded from the same plain values the readers decode into.
class ByteWriter final
{
public:
    ByteWriter &u8(quint8 value);
    ByteWriter &u16(quint16 value);
    ByteWriter &u32(quint32 value);
    ByteWriter &u64(quint64 value);
    ByteWriter &i16(qint16 value) { return u16(quint16(value)); }
    ByteWriter &fixed8(double value);  // signed 8.8
    ByteWriter &fixed16(double value); // signed 16.16
    ByteWriter &bytes(QByteArrayView data);
    ByteWriter &string(const QString &text); // UTF-8 with a terminating NUL
    ByteWriter &ubits(quint32 value, int count);
    ByteWriter &sbits(qint32 value, int count);
    ByteWriter &flag(bool value) { return ubits(value ? 1 : 0, 1); }
    ByteWriter &align();

    ByteWriter &rect(const Rect &rect);
    ByteWriter &matrix(const Matrix &matrix);
    ByteWriter &colorTransform(const ColorTransform &transform, bool withAlpha);
    ByteWriter &rgb(const Rgba &color);
    ByteWriter &rgba(const Rgba &color);

    ByteWriter &fillStyle(const FillStyle &style, int shapeVersion);
    ByteWriter &lineStyle(const LineStyle &style, int shapeVersion);
    // SHAPEWITHSTYLE (withStyles) or SHAPE; the bit counts of style indices follow the style counts.
    ByteWriter &shape(const Shape &shape, int shapeVersion, bool withStyles);

    ByteWriter &soundFormat(const SoundFormat &format);
    ByteWriter &soundInfo(const SoundInfo &info);

    QByteArray data();

    // The fewest bits that hold the value as a signed (sbits) or unsigned (ubits) field.
    static int signedBits(qint64 value);
    static int unsignedBits(quint64 value);

private:
    void styles(const ShapeStyles &styles, int shapeVersion, int &fillBits, int &lineBits);

    QByteArray m_data;
    int m_minFillBits = 0;
    int m_minLineBits = 0;
    quint8 m_bitByte = 0;
    int m_bitCount = 0;
};

} // namespace swf
