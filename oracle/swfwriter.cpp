/*
 * Builds SWF records as byte arrays from the inside out: action records are joined into a script,
 * a script becomes the body of a tag, and movie() puts the header in front of the joined tags.
 * Lengths are taken from finished bodies, so an inner part has to be complete before it is
 * wrapped. Whole integers go out low byte first, while BitWriter packs the rectangle's fields from
 * the top bit down.
 */
#include "oracle/swfwriter.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace oracle::swf {

namespace {

constexpr quint8 pushString = 0;
constexpr int longTagLength = 0x3f;

} // namespace

// Bits wait in m_pending until eight are there, so a field may straddle bytes and the next call
// continues where this one stopped. Bits of value above the given width are dropped.
void BitWriter::put(quint32 value, int bits)
{
    for (int bit = bits - 1; bit >= 0; --bit) {
        m_pending = m_pending << 1 | ((value >> bit) & 1);
        if (++m_pendingBits == 8) {
            m_bytes.append(char(m_pending));
            m_pending = 0;
            m_pendingBits = 0;
        }
    }
}

// The low bits of a two's complement number are the same number in a narrower field, as long as it
// fits: -3 in 3 bits is 101.
void BitWriter::putSigned(qint32 value, int bits) { put(quint32(value), bits); }

QByteArray BitWriter::finish()
{
    if (m_pendingBits)
        put(0, 8 - m_pendingBits);
    return m_bytes;
}

int signedBits(std::initializer_list<qint32> values)
{
    int bits = 1;
    for (const qint32 value : values) {
        // Inverting a negative value allows for the extra number on that side: -8 becomes 7, three
        // bits plus the sign, while 8 needs four plus the sign.
        const quint32 magnitude = value < 0 ? quint32(~value) : quint32(value);
        bits = std::max(bits, int(std::bit_width(magnitude)) + 1);
    }
    return bits;
}

void appendU16(QByteArray &out, quint16 value)
{
    out.append(char(value & 0xff));
    out.append(char(value >> 8));
}

void appendU32(QByteArray &out, quint32 value)
{
    appendU16(out, quint16(value & 0xffff));
    appendU16(out, quint16(value >> 16));
}

void appendString(QByteArray &out, const QString &text)
{
    out.append(text.toUtf8());
    out.append('\0');
}

QByteArray rect(qint32 width, qint32 height)
{
    const int bits = signedBits({width, height});
    BitWriter writer;
    // The field width comes first, then x min, x max, y min and y max. A stage of 11000 by 8000
    // twips needs 15 bits a field, 65 in all, padded to 9 bytes.
    writer.put(quint32(bits), 5);
    for (const qint32 value : {0, width, 0, height})
        writer.putSigned(value, bits);
    return writer.finish();
}

QByteArray tag(TagCode code, const QByteArray &body)
{
    QByteArray out;
    // A length of 0x3f marks the long form, so a body of exactly 63 bytes already needs it. Code 9
    // with 3 bytes gives 0x0243.
    if (body.size() < longTagLength) {
        appendU16(out, quint16(code << 6 | body.size()));
    } else {
        appendU16(out, quint16(code << 6 | longTagLength));
        appendU32(out, quint32(body.size()));
    }
    return out + body;
}

QByteArray action(ActionCode code, const QByteArray &payload)
{
    QByteArray out(1, char(code));
    // Only the codes from 0x80 up carry a length and a payload.
    if (code >= 0x80) {
        appendU16(out, quint16(payload.size()));
        out.append(payload);
    }
    return out;
}

QByteArray pushStrings(const QStringList &texts)
{
    QByteArray payload;
    for (const QString &text : texts) {
        payload.append(char(pushString));
        appendString(payload, text);
    }
    return action(PushAction, payload);
}

QByteArray movie(int version, QSizeF stage, double frameRate, quint16 frameCount, const QByteArray &tags)
{
    const auto twips = [](double pixels) { return qint32(std::lround(std::max(0.0, pixels) * 20)); };
    QByteArray body = rect(twips(stage.width()), twips(stage.height()));
    // 12 frames per second become 3072, or 0x0c00; the lower bound keeps a zero rate from being
    // written as 0.
    appendU16(body, quint16(std::clamp(std::lround(frameRate * 256), 1L, 0xffffL))); // 8.8 fixed point
    appendU16(body, frameCount);
    body.append(tags);

    QByteArray out("FWS");
    out.append(char(std::clamp(version, 1, 0xff)));
    // The length covers the whole file, including the 8 bytes of signature, version and the length
    // itself.
    appendU32(out, quint32(8 + body.size()));
    return out + body;
}

} // namespace oracle::swf
