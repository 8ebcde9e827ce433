#pragma once

#include "avm1/text.h"

#include <QByteArray>
#include <QString>

#include <cstring>
#include <vector>

namespace avm1 {

// One action record: its code and where its payload lies in the code buffer.
struct Action
{
    quint8 code = 0;
    qsizetype offset = 0;
    qsizetype payload = 0;
    qsizetype length = 0;
    qsizetype next = 0;
};

// Reads action records from [begin, end) of a buffer; every read is checked against the end.
class ActionDecoder final
{
public:
    ActionDecoder(const QByteArray &code, qsizetype begin, qsizetype end)
        : m_data(reinterpret_cast<const quint8 *>(code.constData())), m_begin(begin), m_end(end)
    {
    }

    enum class Result { Ok, End, Truncated };
    Result decode(qsizetype offset, Action &action) const
    {
        if (offset >= m_end)
            return Result::End;
        action.code = m_data[offset];
        action.offset = offset;
        if (action.code < 0x80) {
            action.payload = offset + 1;
            action.length = 0;
            action.next = offset + 1;
            return Result::Ok;
        }
        if (offset + 3 > m_end)
            return Result::Truncated;
        action.length = m_data[offset + 1] | (m_data[offset + 2] << 8);
        action.payload = offset + 3;
        action.next = action.payload + action.length;
        return action.next > m_end ? Result::Truncated : Result::Ok;
    }
    qsizetype begin() const { return m_begin; }
    qsizetype end() const { return m_end; }

private:
    const quint8 *m_data = nullptr;
    qsizetype m_begin = 0;
    qsizetype m_end = 0;
};

// Reads the fields of one payload; a read past its end sets failed() and yields zeros.
class PayloadReader final
{
public:
    PayloadReader(const QByteArray &code, qsizetype begin, qsizetype end, int swfVersion)
        : m_data(reinterpret_cast<const quint8 *>(code.constData())), m_position(begin), m_end(end),
          m_swfVersion(swfVersion)
    {
    }

    bool failed() const { return m_failed; }
    bool atEnd() const { return m_position >= m_end; }
    qsizetype position() const { return m_position; }

    quint8 u8()
    {
        if (!require(1))
            return 0;
        return m_data[m_position++];
    }
    quint16 u16()
    {
        if (!require(2))
            return 0;
        const quint16 value = quint16(m_data[m_position] | (m_data[m_position + 1] << 8));
        m_position += 2;
        return value;
    }
    qint16 s16() { return qint16(u16()); }
    quint32 u32()
    {
        const quint32 low = u16();
        return low | (quint32(u16()) << 16);
    }
    float f32()
    {
        const quint32 bits = u32();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // Action doubles store the high word first.
    double f64()
    {
        const quint64 high = u32();
        const quint64 bits = (high << 32) | u32();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // A NUL-terminated string in the version's encoding.
    QString string()
    {
        qsizetype stop = m_position;
        while (stop < m_end && m_data[stop] != 0)
            ++stop;
        if (stop >= m_end) {
            m_failed = true;
            m_position = m_end;
            return {};
        }
        const char *text = reinterpret_cast<const char *>(m_data + m_position);
        const qsizetype size = stop - m_position;
        m_position = stop + 1;
        return decodeSwfText(text, size, m_swfVersion);
    }

    void skipString()
    {
        while (m_position < m_end && m_data[m_position] != 0)
            ++m_position;
        if (m_position >= m_end)
            m_failed = true;
        else
            ++m_position;
    }

private:
    bool require(qsizetype bytes)
    {
        if (m_position + bytes > m_end) {
            m_failed = true;
            m_position = m_end;
            return false;
        }
        return true;
    }

    const quint8 *m_data = nullptr;
    qsizetype m_position = 0;
    qsizetype m_end = 0;
    int m_swfVersion = 0;
    bool m_failed = false;
};

} // namespace avm1

namespace avm1 {

// What a walk over action bytes found, function, with and try bodies included, each block up to its End.
struct ActionScan
{
    // False when a record runs past the end of the code.
    bool complete = true;
    // Codes the machine does not know, each once.
    std::vector<quint8> unknownCodes;
    qsizetype actionCount = 0;
};
ActionScan scanActions(const QByteArray &code);

} // namespace avm1
