/*
 * Reads little-endian numbers, strings and big-endian bit fields from a byte view. m_pos is the
 * next unread byte, while m_bitBuffer and m_bitCount hold what is left of a byte that ubits has
 * begun; byte-wise reads align first. Failure is sticky: once m_failed is set, reads give zeros or
 * empty results, so a caller can read a whole structure and check once.
 */
#include "swf/bytereader.h"

#include <QStringDecoder>

#include <algorithm>
#include <bit>
#include <cstring>

namespace swf {

quint8 ByteReader::u8()
{
    align();
    if (m_failed || m_pos >= m_data.size()) {
        m_failed = true;
        return 0;
    }
    return quint8(m_data[m_pos++]);
}

quint16 ByteReader::u16()
{
    const QByteArrayView b = bytes(2);
    if (b.size() < 2)
        return 0;
    return quint16(quint8(b[0]) | quint8(b[1]) << 8);
}

quint32 ByteReader::u32()
{
    const QByteArrayView b = bytes(4);
    if (b.size() < 4)
        return 0;
    return quint32(quint8(b[0])) | quint32(quint8(b[1])) << 8 | quint32(quint8(b[2])) << 16 |
           quint32(quint8(b[3])) << 24;
}

quint64 ByteReader::u64()
{
    // Two statements fix the order of the reads; within one expression the high word could be read
    // first.
    const quint64 low = u32();
    return low | quint64(u32()) << 32;
}

float ByteReader::f32() { return std::bit_cast<float>(u32()); }

double ByteReader::f64()
{
    // Little-endian as a whole; action payloads store doubles with their two words swapped.
    return std::bit_cast<double>(u64());
}

double ByteReader::fixed8() { return i16() / 256.0; }

double ByteReader::fixed16() { return i32() / 65536.0; }

QByteArrayView ByteReader::bytes(qsizetype count)
{
    align();
    // Comparing with what remains avoids adding count to m_pos, which a huge count could overflow.
    if (m_failed || count < 0 || count > m_data.size() - m_pos) {
        m_failed = true;
        return {};
    }
    const QByteArrayView result = m_data.sliced(m_pos, count);
    m_pos += count;
    return result;
}

QByteArrayView ByteReader::rest()
{
    align();
    if (m_failed)
        return {};
    const QByteArrayView result = m_data.sliced(m_pos);
    m_pos = m_data.size();
    return result;
}

QString ByteReader::string()
{
    align();
    if (m_failed)
        return {};
    const QByteArrayView tail = m_data.sliced(m_pos);
    const qsizetype end = tail.indexOf('\0');
    if (end < 0) {
        m_failed = true;
        return {};
    }
    m_pos += end + 1;
    return decodeString(tail.first(end));
}

QString ByteReader::string(qsizetype length)
{
    QByteArrayView b = bytes(length);
    // Names with a length field often carry a terminating NUL as well.
    while (!b.isEmpty() && b.back() == '\0')
        b.chop(1);
    return decodeString(b);
}

quint32 ByteReader::ubits(int count)
{
    if (count <= 0)
        return 0;
    if (count > 32 || m_failed) {
        m_failed = true;
        return 0;
    }
    quint64 value = 0;
    while (count > 0) {
        if (m_bitCount == 0) {
            if (m_pos >= m_data.size()) {
                m_failed = true;
                return 0;
            }
            m_bitBuffer = quint8(m_data[m_pos++]);
            m_bitCount = 8;
        }
        // Takes the highest unread bits first. From 0x78, five bits give 15 and leave three; a
        // following 15-bit read then takes 3, 8 and 4 bits.
        const int take = std::min(count, m_bitCount);
        value = value << take | (m_bitBuffer >> (m_bitCount - take) & ((1u << take) - 1));
        m_bitCount -= take;
        count -= take;
    }
    return quint32(value);
}

qint32 ByteReader::sbits(int count)
{
    const quint32 value = ubits(count);
    if (count <= 0 || count >= 32)
        return qint32(value);
    // Extends the sign without a branch: five bits holding 30 give 30 ^ 16 = 14, and 14 - 16 = -2.
    const quint32 sign = 1u << (count - 1);
    return qint32((value ^ sign) - sign);
}

double ByteReader::fbits(int count) { return sbits(count) / 65536.0; }

QString decodeString(QByteArrayView bytes)
{
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return quint8(c) < 0x80; }))
        return QString::fromLatin1(bytes);
    // Stateless makes a sequence cut off at the end count as an error, so such text falls back to
    // Latin-1 too. A lone 0xE9 becomes "é" this way.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError())
        return QString::fromLatin1(bytes);
    return text;
}

} // namespace swf
