/*
 * Parses the binary block that holds the control's settings and picks five of them out. The block
 * is a 16-byte header (signature, format, width, height) followed by 24 typed values.
 * parseControlData() runs one BlockReader over it from front to back, and the reader's position is
 * the only state shared between the steps. Anything malformed ends the parse with a
 * ControlDataError, so a caller gets either a complete ControlData or none. settingsFrom() then
 * looks the settings up by their position in the list.
 */
#include "player/controldata.h"

#include "base/zafreldemopublic.h"
#include "player/playertexts.h"

#include <QtEndian>

#include <array>

namespace player {

namespace {

// The control's persisted state as the window definition holds it: header, then 24 values.
// clang-format off
constexpr std::array<quint8, 278> storedBytes = {
    0x67, 0x55, 0x66, 0x55, 0x00, 0x09, 0x00, 0x00, 0x60, 0x4f, 0x00, 0x00, 0x88, 0x3b, 0x00, 0x00,
    0x08, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x0e, 0x00, 0x00, 0x00, 0x57, 0x00, 0x69, 0x00, 0x6e, 0x00,
    0x64, 0x00, 0x6f, 0x00, 0x77, 0x00, 0x00, 0x00, 0x08, 0x00, 0x04, 0x00, 0x00, 0x00, 0x30, 0x00,
    0x00, 0x00, 0x08, 0x00, 0x06, 0x00, 0x00, 0x00, 0x2d, 0x00, 0x31, 0x00, 0x00, 0x00, 0x08, 0x00,
    0x0a, 0x00, 0x00, 0x00, 0x48, 0x00, 0x69, 0x00, 0x67, 0x00, 0x68, 0x00, 0x00, 0x00, 0x08, 0x00,
    0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x06, 0x00, 0x00, 0x00, 0x2d, 0x00, 0x31, 0x00,
    0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x08, 0x00, 0x10, 0x00, 0x00, 0x00, 0x53, 0x00, 0x68, 0x00, 0x6f, 0x00, 0x77, 0x00, 0x41, 0x00,
    0x6c, 0x00, 0x6c, 0x00, 0x00, 0x00, 0x08, 0x00, 0x04, 0x00, 0x00, 0x00, 0x30, 0x00, 0x00, 0x00,
    0x08, 0x00, 0x04, 0x00, 0x00, 0x00, 0x30, 0x00, 0x00, 0x00, 0x08, 0x00, 0x02, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x0d, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x08, 0x00, 0x04, 0x00, 0x00, 0x00, 0x31, 0x00, 0x00, 0x00, 0x08, 0x00, 0x04, 0x00,
    0x00, 0x00, 0x30, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x04, 0x00,
    0x00, 0x00, 0x30, 0x00, 0x00, 0x00, 0x08, 0x00, 0x08, 0x00, 0x00, 0x00, 0x61, 0x00, 0x6c, 0x00,
    0x6c, 0x00, 0x00, 0x00, 0x08, 0x00, 0x0c, 0x00, 0x00, 0x00, 0x66, 0x00, 0x61, 0x00, 0x6c, 0x00,
    0x73, 0x00, 0x65, 0x00, 0x00, 0x00,
};
// clang-format on

constexpr quint16 typeText = 8;    // VT_BSTR
// An object value has no length field: objectSize bytes follow its type directly.
constexpr quint16 typeObject = 13; // VT_UNKNOWN
constexpr qsizetype objectSize = 16;

// The positions (0-based) of the named settings among the 24 values.
enum SettingIndex : qsizetype { windowModeAt = 3, qualityAt = 6, scaleAt = 11, networkingAt = 22, fullScreenAt = 23 };

QString number(qint64 value) { return QString::number(value); }

// Reads little-endian integers and byte runs, each checked against the end of the block first.
class BlockReader final
{
public:
    // The reader keeps a view, not a copy, so the block's bytes must outlive it.
    explicit BlockReader(QByteArrayView block) : m_block(block) {}

    qsizetype position() const { return m_position; }
    qsizetype remaining() const { return m_block.size() - m_position; }

    // The bounds check comes before the access, and the position moves only after it. Fields need
    // not be aligned: the first value's type is at offset 16, so its count is read from offset 18.
    template <typename T> T read()
    {
        need(qsizetype(sizeof(T)));
        const T value = qFromLittleEndian<T>(m_block.data() + m_position);
        m_position += qsizetype(sizeof(T));
        return value;
    }

    // The returned run points into the block itself and is valid only as long as the block is.
    QByteArrayView take(qsizetype count)
    {
        need(count);
        const QByteArrayView run = m_block.sliced(m_position, count);
        m_position += count;
        return run;
    }

private:
    // Throws before anything is read or moved. The message gives the size of the whole block, not
    // the number of bytes missing.
    void need(qsizetype count) const
    {
        if (count > remaining())
            throw ControlDataError(ControlDataError::Reason::Truncated,
                                   texts::format(strings::settingsTruncated(), {number(m_block.size())}));
    }

    QByteArrayView m_block;
    qsizetype m_position = 0;
};

// Reads one value and leaves the reader at the start of the next, so values can only be read in
// sequence. The offset is noted before the type is read and therefore points at the type. The
// index is 0-based and serves only the error messages, which count from 1.
StoredValue readValue(BlockReader &reader, qsizetype index)
{
    StoredValue value;
    value.offset = reader.position();
    const QString ordinal = number(index + 1);
    const quint16 type = reader.read<quint16>();
    if (type == typeObject) {
        value.type = StoredValue::Type::Object;
        // The object's bytes are skipped, not kept, but must be consumed for the next value to
        // start in the right place.
        reader.take(objectSize);
        return value;
    }
    if (type != typeText)
        throw ControlDataError(ControlDataError::Reason::UnknownType,
                               texts::format(strings::settingsUnknownType(), {ordinal, number(type)}));
    // The count is in bytes and includes the two-byte terminator. Zero means a null text, which
    // leaves the optional unset; a count of 2 is a text that is present but empty.
    const quint32 count = reader.read<quint32>();
    if (count == 0)
        return value;
    // Compared in 64 bits, before the count becomes a qsizetype. Checking here, ahead of take(),
    // reports CountPastEnd with the value's ordinal instead of a plain Truncated.
    if (qint64(count) > reader.remaining())
        throw ControlDataError(ControlDataError::Reason::CountPastEnd,
                               texts::format(strings::settingsCountPastEnd(), {ordinal}));
    const QByteArrayView bytes = reader.take(count);
    // The order of the tests matters: an odd count is refused first, so from here the count is at
    // least 2 and both indexes are valid.
    if (count % 2 != 0 || bytes.at(count - 1) != 0 || bytes.at(count - 2) != 0)
        throw ControlDataError(ControlDataError::Reason::UnterminatedText,
                               texts::format(strings::settingsUnterminated(), {ordinal}));
    // Leaves out the terminator: a count of 14 gives 14 / 2 - 1 = 6 characters. Each one is copied
    // as a little-endian UTF-16 unit, so the text no longer depends on the block.
    QString text(qsizetype(count / 2 - 1), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(qFromLittleEndian<quint16>(bytes.data() + 2 * i));
    value.text = text;
    return value;
}

// Null texts and objects both come out as an empty string. The index must lie within the list,
// which holds for any ControlData returned by parseControlData().
QString textAt(const ControlData &data, qsizetype index) { return data.values.at(index).text.value_or(QString()); }

} // namespace

// The detail is wrapped in the general message for invalid settings; the reason is kept apart so
// that callers can tell the cases apart without reading the text.
ControlDataError::ControlDataError(Reason reason, const QString &detail)
    : Error(texts::format(strings::settingsInvalid(), {detail})), m_reason(reason)
{
}

QByteArray storedControlData()
{
    return QByteArray(reinterpret_cast<const char *>(storedBytes.data()), qsizetype(storedBytes.size()));
}

// The header fields must be read in exactly this order. A block of fewer than four bytes fails as
// Truncated, before the signature is compared.
ControlData parseControlData(QByteArrayView block)
{
    BlockReader reader(block);
    if (reader.read<quint32>() != ControlData::signature)
        throw ControlDataError(ControlDataError::Reason::Signature, strings::settingsSignature());
    // The message shows the format as eight hex digits, padded with zeros: 0x900 appears as
    // 0x00000900.
    if (const quint32 format = reader.read<quint32>(); format != ControlData::formatValue)
        throw ControlDataError(
            ControlDataError::Reason::Format,
            texts::format(strings::settingsFormat(), {QStringLiteral("0x%1").arg(format, 8, 16, QLatin1Char('0'))}));
    ControlData data;
    data.extentWidth = reader.read<qint32>();
    data.extentHeight = reader.read<qint32>();
    for (qsizetype i = 0; i < ControlData::valueCount; ++i)
        data.values.append(readValue(reader, i));
    // The 24 values must use up the block exactly; even one byte left over is refused.
    if (reader.remaining() > 0)
        throw ControlDataError(ControlDataError::Reason::TrailingBytes,
                               texts::format(strings::settingsTrailingBytes(), {number(reader.remaining())}));
    return data;
}

// The four texts are passed on as stored, and must stay in the order of the PlayerSettings fields.
// Only the full-screen flag is interpreted: trimmed and in any case, "true", "-1" and "1" switch
// it on, so " TRUE " does too, while anything else, a null text included, means off.
PlayerSettings settingsFrom(const ControlData &data)
{
    const QString fullScreen = textAt(data, fullScreenAt).trimmed().toLower();
    return {textAt(data, windowModeAt), textAt(data, qualityAt), textAt(data, scaleAt), textAt(data, networkingAt),
            fullScreen == QLatin1String("true") || fullScreen == QLatin1String("-1") ||
                fullScreen == QLatin1String("1")};
}

} // namespace player
