/*
 * Decodes the event handlers attached to a placed clip from their raw bytes. Reader walks the
 * bytes with bounds checks and moves forward only when a read succeeds; parseClipActions gives up
 * on the whole record at the first failed read.
 */
#include "playback/clipactions.h"

namespace playback {

namespace {

class Reader
{
public:
    explicit Reader(QByteArrayView bytes) : m_bytes(bytes) {}

    bool read(qsizetype size, quint32 &value)
    {
        // Compares with what is left instead of adding to the position, which a huge size could
        // overflow.
        if (size > m_bytes.size() - m_position)
            return false;
        value = 0;
        // Little-endian: the bytes 02 01 give 258.
        for (qsizetype i = 0; i < size; ++i)
            value |= quint32(quint8(m_bytes[m_position + i])) << (8 * i);
        m_position += size;
        return true;
    }
    bool take(qsizetype size, QByteArray &out)
    {
        // Sizes come from the record as unsigned 32-bit values and can turn negative where
        // qsizetype is 32 bits wide.
        if (size < 0 || size > m_bytes.size() - m_position)
            return false;
        // A deep copy, so handlers outlive the raw bytes.
        out = m_bytes.sliced(m_position, size).toByteArray();
        m_position += size;
        return true;
    }

private:
    QByteArrayView m_bytes;
    qsizetype m_position = 0;
};

} // namespace

std::optional<std::vector<ClipEventHandler>> parseClipActions(QByteArrayView raw, int swfVersion)
{
    const qsizetype flagSize = swfVersion >= 6 ? 4 : 2;
    Reader reader(raw);
    quint32 value = 0;
    // Two bytes and a first flag word precede the handlers; they are read only to step over them.
    if (!reader.read(2, value) || !reader.read(flagSize, value))
        return std::nullopt;
    std::vector<ClipEventHandler> handlers;
    for (;;) {
        ClipEventHandler handler;
        if (!reader.read(flagSize, handler.events))
            return std::nullopt;
        // A zero flag word is the one regular end; data that stops without it counts as damaged.
        if (handler.events == 0)
            return handlers;
        quint32 size = 0;
        if (!reader.read(4, size))
            return std::nullopt;
        // A key press with no room for its key code: Flash plays on, and the handler has nothing to run.
        if ((handler.events & ClipKeyPress) && size >= 1) {
            quint32 key = 0;
            if (!reader.read(1, key))
                return std::nullopt;
            handler.keyCode = quint8(key);
            // The stored size includes the key byte: a size of 5 is one key byte and four bytes of
            // code.
            --size;
        }
        if (!reader.take(qsizetype(size), handler.code))
            return std::nullopt;
        handlers.push_back(std::move(handler));
    }
}

} // namespace playback
