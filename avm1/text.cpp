/*
 * Converts strings between SWF bytes and QString, choosing UTF-8 or a single-byte code page by the
 * file's version. Both directions share one table for 0x80-0x9f, so a change there alters decoding
 * and encoding together.
 */
#include "avm1/text.h"

namespace avm1 {

namespace {

// Windows-1252 at 0x80-0x9f; the five unassigned bytes keep their Latin-1 control codes.
// clang-format off
constexpr char16_t windows1252High[32] = {
    0x20ac, 0x0081, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021,
    0x02c6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008d, 0x017d, 0x008f,
    0x0090, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014,
    0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0x009d, 0x017e, 0x0178,
};
// clang-format on

} // namespace

QString decodeSwfText(const char *bytes, qsizetype size, int swfVersion)
{
    if (swfVersion >= 6)
        return QString::fromUtf8(bytes, size);
    QString text(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) {
        // Plain char may be signed; the cast keeps 0x93 from turning negative, so it picks entry
        // 19 of the table, the quote 0x201c.
        const auto byte = quint8(bytes[i]);
        text[i] = QChar(byte >= 0x80 && byte < 0xa0 ? windows1252High[byte - 0x80] : char16_t(byte));
    }
    return text;
}

QByteArray encodeSwfText(const QString &text, int swfVersion)
{
    if (swfVersion >= 6)
        return text.toUtf8();
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // A character the code page lacks stays '?', so encoding can lose text.
        char byte = '?';
        if (u < 0x80 || (u >= 0xa0 && u < 0x100))
            byte = char(u);
        else
            for (int i = 0; i < 32; ++i)
                if (windows1252High[i] == u)
                    byte = char(0x80 + i);
        bytes += byte;
    }
    return bytes;
}

} // namespace avm1
