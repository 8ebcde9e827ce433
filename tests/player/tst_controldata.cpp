/*
 * Checks the parser of the player's stored control block, a binary header followed by 24 values.
 * The tests first pin down the block itself, its size, its header and the place of each value,
 * then the settings derived from it. After that they damage copies of the block by overwriting,
 * cutting or extending them, and expect a ControlDataError. The offsets used for the damage come
 * from the same layout that the table of values spells out, so a change to the block affects both.
 */
#include "base/zafreldemopublic.h"
#include "player/controldata.h"

#include <QCoreApplication>
#include <QTest>
#include <QtEndian>

using player::ControlDataError;
using player::StoredValue;

Q_DECLARE_METATYPE(ControlDataError::Reason)

namespace {

// How a stored value is given: a text, a null text (no bytes at all) or an object reference.
enum Kind { Text, NullText, Object };

// The stored block with a 32-bit little-endian value put at the given offset.
QByteArray withUint32(QByteArray block, qsizetype offset, quint32 value)
{
    // The block is a copy, and data() detaches it from the caller's bytes, so one block can serve
    // many rows. The offset has to leave room for 4 bytes.
    qToLittleEndian(value, block.data() + offset);
    return block;
}

QByteArray withUint16(QByteArray block, qsizetype offset, quint16 value)
{
    qToLittleEndian(value, block.data() + offset);
    return block;
}

} // namespace

class tst_ControlData final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void storedBlockIsTheWindowsOwn();
    void headerCarriesFormatAndExtent();
    void valuesAreReadInPlace_data();
    void valuesAreReadInPlace();
    void namedSettingsReachThePlayer();
    void malformedBlockIsRejected_data();
    void malformedBlockIsRejected();
    void everyTruncationIsRejected();
};

// Runs once before the tests, so the string table is in place when malformedBlockIsRejected
// compares the text of an error.
void tst_ControlData::initTestCase() { texts::installStringTable(); }

void tst_ControlData::storedBlockIsTheWindowsOwn()
{
    const QByteArray block = player::storedControlData();
    QCOMPARE(block.size(), 278);
    // Read as a little-endian number these bytes are 0x55665567; the wrong signature row differs
    // from it in the last digit.
    QCOMPARE(block.first(4), QByteArray("\x67\x55\x66\x55"));
}

void tst_ControlData::headerCarriesFormatAndExtent()
{
    const player::ControlData data = player::parseControlData(player::storedControlData());
    QCOMPARE(data.extentWidth, 20320);
    QCOMPARE(data.extentHeight, 15240);
    QCOMPARE(data.values.size(), 24);
}

void tst_ControlData::valuesAreReadInPlace_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");

    struct Row
    {
        int number;
        int offset;
        Kind kind;
        const char *text;
    };
    // A value is a 2-byte type, a 4-byte byte count and then its data, with text in 2-byte units
    // including a terminator. "Window" takes 6 + 7 × 2 = 20 bytes, from 36 to 56. An empty text
    // still has its terminator and takes 8, a null text takes 6. The last value, "false", starts
    // at 260 and takes 18, which ends at the block's 278 bytes.
    const Row rows[] = {
        {1, 16, Text, ""},       {2, 24, NullText, ""},   {3, 30, NullText, ""},  {4, 36, Text, "Window"},
        {5, 56, Text, "0"},      {6, 66, Text, "-1"},     {7, 78, Text, "High"},  {8, 94, Text, ""},
        {9, 102, Text, "-1"},    {10, 114, NullText, ""}, {11, 120, Text, ""},    {12, 128, Text, "ShowAll"},
        {13, 150, Text, "0"},    {14, 160, Text, "0"},    {15, 170, Text, ""},    {16, 178, NullText, ""},
        {17, 184, Text, ""},     {18, 192, Object, ""},   {19, 210, Text, "1"},   {20, 220, Text, "0"},
        {21, 230, NullText, ""}, {22, 236, Text, "0"},    {23, 246, Text, "all"}, {24, 260, Text, "false"},
    };
    for (const Row &row : rows)
        // clang-format off
        QTest::addRow("value %d", row.number) << row.number << row.offset << int(row.kind)
                                              << QString::fromLatin1(row.text);
    // clang-format on
}

void tst_ControlData::valuesAreReadInPlace()
{
    QFETCH(int, number);
    QFETCH(int, offset);
    QFETCH(int, kind);
    QFETCH(QString, text);
    // The numbers of the rows start at 1, the list at 0.
    const StoredValue value = player::parseControlData(player::storedControlData()).values.at(number - 1);
    QCOMPARE(value.offset, offset);
    QCOMPARE(value.type, kind == Object ? StoredValue::Type::Object : StoredValue::Type::Text);
    // A null text has the type Text but no value, while an empty text has one. The comparison
    // below cannot tell them apart, since both give an empty string there.
    QCOMPARE(value.text.has_value(), kind == Text);
    QCOMPARE(value.text.value_or(QString()), text);
}

void tst_ControlData::namedSettingsReachThePlayer()
{
    const player::PlayerSettings settings = player::settingsFrom(player::parseControlData(player::storedControlData()));
    QCOMPARE(settings.windowMode, QStringLiteral("Window"));
    QCOMPARE(settings.quality, QStringLiteral("High"));
    QCOMPARE(settings.scale, QStringLiteral("ShowAll"));
    QCOMPARE(settings.allowNetworking, QStringLiteral("all"));
    // The stored value is the text "false" (value 24); the settings hold it as a bool.
    QCOMPARE(settings.allowFullScreen, false);
}

void tst_ControlData::malformedBlockIsRejected_data()
{
    const QByteArray block = player::storedControlData();
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<ControlDataError::Reason>("reason");
    // clang-format off
    QTest::newRow("empty") << QByteArray() << ControlDataError::Reason::Truncated;
    // The rows below overwrite single fields of a valid block, so the rest cannot be the cause of
    // the error.
    QTest::newRow("wrong signature") << withUint32(block, 0, 0x55665566) << ControlDataError::Reason::Signature;
    QTest::newRow("other format value") << withUint32(block, 4, 0x00000800) << ControlDataError::Reason::Format;
    QTest::newRow("header only") << block.first(16) << ControlDataError::Reason::Truncated;
    // The fourth value starts at 36 and its count fills bytes 38 to 41, so a cut at 40 leaves half
    // of it.
    QTest::newRow("cut inside a byte count") << block.first(40) << ControlDataError::Reason::Truncated;
    // Cuts exactly between values 23 and 24: what remains is well formed, but one value short.
    QTest::newRow("last value missing") << block.first(260) << ControlDataError::Reason::Truncated;
    // 262 is the byte count of the last value, 2 bytes after its start at 260.
    QTest::newRow("count past the end") << withUint32(block, 262, 0x7fffffff) << ControlDataError::Reason::CountPastEnd;
    // As a signed 32-bit number this count would be −2, and a plain "greater than what is left"
    // test would let it through.
    QTest::newRow("count beyond 2 GB") << withUint32(block, 262, 0xfffffffe) << ControlDataError::Reason::CountPastEnd;
    // Lowers the count of "Window" from 14 to 13, which no longer holds whole 2-byte units up to
    // the terminator.
    QTest::newRow("odd byte count") << withUint32(block, 38, 13) << ControlDataError::Reason::UnterminatedText;
    QTest::newRow("unknown type") << withUint16(block, 36, 3) << ControlDataError::Reason::UnknownType;
    QTest::newRow("bytes after the last value") << block + QByteArray(2, '\0') << ControlDataError::Reason::TrailingBytes;
    // clang-format on
}

void tst_ControlData::malformedBlockIsRejected()
{
    QFETCH(QByteArray, block);
    QFETCH(ControlDataError::Reason, reason);
    try {
        player::parseControlData(block);
        // QFAIL returns from the function, so the catch below is reached through the parser's
        // exception alone.
        QFAIL("a malformed block was accepted");
    } catch (const ControlDataError &error) {
        QCOMPARE(error.reason(), reason);
        QVERIFY2(error.message().startsWith(
                     QStringLiteral("La configuración guardada del reproductor de video no es válida: ")),
                 qPrintable(error.message()));
    }
}

void tst_ControlData::everyTruncationIsRejected()
{
    const QByteArray block = player::storedControlData();
    // Tries the lengths 0 to 277 and leaves out the full 278, which is valid. The type of the
    // exception is checked but not its reason.
    for (qsizetype size = 0; size < block.size(); ++size)
        QVERIFY_THROWS_EXCEPTION(ControlDataError, player::parseControlData(block.first(size)));
}

int main(int argc, char **argv)
{
    // The parser needs no window, so a QCoreApplication is enough and the suite runs without a
    // display.
    QCoreApplication application(argc, argv);
    tst_ControlData suite;
    return QTest::qExec(&suite, argc, argv);
}

#include "tst_controldata.moc"
