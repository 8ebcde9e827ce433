#pragma once

#include "base/errors.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

namespace player {

// The player control's stored settings as the window keeps them: a signature, a format value, the
// control's extent in HIMETRIC (0.01 mm) and a run of typed values, little-endian throughout.
struct StoredValue
{
    enum class Type { Text, Object };

    Type type = Type::Text;
    qsizetype offset = 0;        // where the value starts in the block
    std::optional<QString> text; // a text value; no value for a null text or an object
};

struct ControlData
{
    static constexpr quint32 signature = 0x55665567;
    static constexpr quint32 formatValue = 0x00000900;
    static constexpr qsizetype valueCount = 24;

    qint32 extentWidth = 0;
    qint32 extentHeight = 0;
    QList<StoredValue> values;
};

// What a malformed block is rejected for; the message says the same in words.
class ControlDataError final : public Error
{
public:
    enum class Reason { Signature, Format, Truncated, CountPastEnd, UnterminatedText, UnknownType, TrailingBytes };

    ControlDataError(Reason reason, const QString &detail);
    Reason reason() const { return m_reason; }

private:
    Reason m_reason;
};

// The five settings the player honours, named by their place in the block.
struct PlayerSettings
{
    QString windowMode;
    QString quality;
    QString scale;
    QString allowNetworking;
    bool allowFullScreen = false;
};

// The 278 bytes the player window gives its control, byte for byte.
QByteArray storedControlData();

// Reads a block; never reads outside it and throws ControlDataError for anything malformed.
ControlData parseControlData(QByteArrayView block);

PlayerSettings settingsFrom(const ControlData &data);

} // namespace player
