#pragma once

#include <QByteArray>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <initializer_list>

// Writing the records of an uncompressed SWF file: enough for the stepping movie and for the
// small movies tests make.
namespace oracle::swf {

// clang-format off
enum TagCode : quint16 {
    EndTag = 0, ShowFrameTag = 1, DefineShapeTag = 2, SetBackgroundColorTag = 9, DoActionTag = 12,
    PlaceObject2Tag = 26,
};
enum ActionCode : quint8 {
    EndAction = 0x00, StopAction = 0x07, TraceAction = 0x26, RandomNumberAction = 0x30, GetVariableAction = 0x1c, Add2Action = 0x47,
    GetMemberAction = 0x4e, SetMemberAction = 0x4f, GetUrlAction = 0x83, PushAction = 0x96,
    DefineFunctionAction = 0x9b,
};
// clang-format on

// Fields packed most significant bit first, as the format's bit records are.
class BitWriter final
{
public:
    void put(quint32 value, int bits);
    void putSigned(qint32 value, int bits);
    // The bytes so far, the last one padded with zero bits.
    QByteArray finish();

private:
    QByteArray m_bytes;
    quint32 m_pending = 0;
    int m_pendingBits = 0;
};

// The number of bits a signed field needs to hold every one of the values.
int signedBits(std::initializer_list<qint32> values);

void appendU16(QByteArray &out, quint16 value);
void appendU32(QByteArray &out, quint32 value);
void appendString(QByteArray &out, const QString &text); // UTF-8, then a zero byte

// The rectangle from (0, 0) to (width, height), in twips.
QByteArray rect(qint32 width, qint32 height);
QByteArray tag(TagCode code, const QByteArray &body = {});
QByteArray action(ActionCode code, const QByteArray &payload = {});
QByteArray pushStrings(const QStringList &texts);

// A whole uncompressed movie: header with the stage (pixels), frame rate and frame count, then tags
// (the End tag included).
QByteArray movie(int version, QSizeF stage, double frameRate, quint16 frameCount, const QByteArray &tags);

} // namespace oracle::swf
