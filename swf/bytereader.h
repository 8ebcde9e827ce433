#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstdint>

namespace swf {

// Bounds-checked little-endian reader over one record's bytes, with the format's bit fields.
// A read past the end sets a sticky failure and returns zeros, so a decoder reads a whole record and
// checks ok() once; loops over counts read from the data must also stop when !ok().
class ByteReader final
{
public:
    explicit ByteReader(QByteArrayView data) : m_data(data) {}

    bool ok() const { return !m_failed; }
    bool atEnd() const { return m_pos >= m_data.size(); }
    qsizetype position() const { return m_pos; }
    qsizetype remaining() const { return m_failed ? 0 : m_data.size() - m_pos; }
    QByteArrayView data() const { return m_data; }
    void fail() { m_failed = true; }
    // A field holds a value the format does not allow: fails as fail() does, remembered as such
    // unless the data had already run out (the zeros read then are no values).
    void reject()
    {
        m_rejected = !m_failed;
        m_failed = true;
    }
    bool rejected() const { return m_rejected; }

    quint8 u8();
    quint16 u16();
    quint32 u32();
    quint64 u64();
    qint16 i16() { return qint16(u16()); }
    qint32 i32() { return qint32(u32()); }
    float f32();
    double f64();
    double fixed8();  // signed 8.8
    double fixed16(); // signed 16.16
    QByteArrayView bytes(qsizetype count);
    QByteArrayView rest();
    void skip(qsizetype count) { bytes(count); }
    QString string(); // NUL-terminated; UTF-8 when valid, Latin-1 otherwise
    QString string(qsizetype length);

    // Bit fields, most significant bit first; byte reads realign first.
    quint32 ubits(int count);
    qint32 sbits(int count);
    double fbits(int count); // signed 16.16 in count bits
    bool flag() { return ubits(1) != 0; }
    void align() { m_bitCount = 0; }

private:
    QByteArrayView m_data;
    qsizetype m_pos = 0;
    quint32 m_bitBuffer = 0;
    int m_bitCount = 0;
    bool m_failed = false;
    bool m_rejected = false;
};

// UTF-8 when the bytes are valid UTF-8, Latin-1 otherwise (movies before SWF 6 used the system code page).
QString decodeString(QByteArrayView bytes);

} // namespace swf
