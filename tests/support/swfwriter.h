#pragma once

// Builds small SWF movies for tests: the tag stream, the header, compression, and the records that
// fixtures need, encoded from the same plain values the reader decodes into.

#include "swf/basictypes.h"
#include "swf/bitmap.h"
#include "swf/movie.h"
#include "swf/placeobject.h"
#include "swf/shape.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace swftest {

// Little-endian bytes and most-significant-first bit fields; byte writes flush a partial bit byte.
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

    ByteWriter &rect(const swf::Rect &rect);
    ByteWriter &matrix(const swf::Matrix &matrix);
    ByteWriter &colorTransform(const swf::ColorTransform &transform, bool withAlpha);
    ByteWriter &rgb(const swf::Rgba &color);
    ByteWriter &rgba(const swf::Rgba &color);

    ByteWriter &fillStyle(const swf::FillStyle &style, int shapeVersion);
    ByteWriter &lineStyle(const swf::LineStyle &style, int shapeVersion);
    // SHAPEWITHSTYLE (withStyles) or SHAPE; the bit counts of style indices follow the style counts.
    ByteWriter &shape(const swf::Shape &shape, int shapeVersion, bool withStyles);

    QByteArray data();

    // The fewest bits that hold the value as a signed (sbits) or unsigned (ubits) field.
    static int signedBits(qint64 value);
    static int unsignedBits(quint64 value);

private:
    void styles(const swf::ShapeStyles &styles, int shapeVersion, int &fillBits, int &lineBits);

    QByteArray m_data;
    int m_minFillBits = 0;
    int m_minLineBits = 0;
    quint8 m_bitByte = 0;
    int m_bitCount = 0;
};

// The action bytecode of simple frame scripts.
class ActionWriter final
{
public:
    ActionWriter &stop() { return simple(0x07); }
    ActionWriter &play() { return simple(0x06); }
    ActionWriter &nextFrame() { return simple(0x04); }
    ActionWriter &prevFrame() { return simple(0x05); }
    ActionWriter &gotoFrame(quint16 frame);
    ActionWriter &gotoLabel(const QString &label);
    ActionWriter &getUrl(const QString &url, const QString &target);
    ActionWriter &pushString(const QString &text);
    ActionWriter &simple(quint8 code);
    ActionWriter &record(quint8 code, QByteArrayView payload);
    ActionWriter &end() { return simple(0x00); }
    QByteArray data() const { return m_data; }

private:
    QByteArray m_data;
};

class SwfWriter final
{
public:
    explicit SwfWriter(quint8 version = 10, swf::Rect stage = {0, 640 * 20, 0, 480 * 20},
                       quint16 frameRate8_8 = 15 * 256);

    // Any tag, known or not; a long header on request or when the body needs it.
    SwfWriter &tag(quint16 code, QByteArrayView body, bool longHeader = false);
    SwfWriter &tag(swf::TagCode code, QByteArrayView body, bool longHeader = false)
    {
        return tag(quint16(code), body, longHeader);
    }
    SwfWriter &showFrame() { return tag(swf::TagCode::ShowFrame, {}); }
    SwfWriter &end() { return tag(swf::TagCode::End, {}); }
    SwfWriter &setBackgroundColor(const swf::Rgba &color);
    SwfWriter &fileAttributes(quint32 flags);
    SwfWriter &frameLabel(const QString &name, bool namedAnchor = false);
    // DefineShape 1-4 after shape.version; DefineShape4 writes edgeBounds and the stroke flags.
    SwfWriter &defineShape(const swf::DefineShape &shape);
    // `pixels` uncompressed: for format 3 the colour table, then rows padded to 32 bits.
    SwfWriter &defineBitsLossless(const swf::DefineBitsLossless &bitmap, QByteArrayView pixels);
    // PlaceObject (version 1), PlaceObject2 or PlaceObject3 from the fields that are set.
    SwfWriter &placeObject(const swf::PlaceObject &place);
    SwfWriter &removeObject(quint16 characterId, quint16 depth);
    SwfWriter &removeObject2(quint16 depth);
    SwfWriter &doAction(QByteArrayView bytecode);
    // A sprite whose tags are those of `timeline` (an End is added when it has none).
    SwfWriter &defineSprite(quint16 id, quint16 frameCount, const SwfWriter &timeline);

    // Overrides for movies whose header lies.
    SwfWriter &declareFrameCount(quint16 frames);
    SwfWriter &declareLength(quint32 length);

    int frameCount() const { return m_frames; }
    QByteArray tagStream() const { return m_tags; }
    // The whole movie, with an End tag added when the stream has none.
    QByteArray movie(swf::Compression compression = swf::Compression::None) const;

private:
    quint8 m_version;
    swf::Rect m_stage;
    quint16 m_frameRate;
    QByteArray m_tags;
    int m_frames = 0;
    bool m_ended = false;
    std::optional<quint16> m_declaredFrames;
    std::optional<quint32> m_declaredLength;
};

// zlib and the SWF flavour of LZMA, for fixtures that carry compressed data.
QByteArray zlibCompress(QByteArrayView data);
QByteArray swfLzmaCompress(QByteArrayView data); // the compressed length, 5 property bytes, the stream

} // namespace swftest
