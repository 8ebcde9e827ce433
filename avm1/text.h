#pragma once

#include <QByteArray>
#include <QString>

namespace avm1 {

// Strings in action bytes: UTF-8 from SWF 6; before, the player's Windows code page, which for the
// Western languages is Windows-1252 (Latin-1 plus € and the typographic quotes in 0x80-0x9f).
QString decodeSwfText(const char *bytes, qsizetype size, int swfVersion);
QByteArray encodeSwfText(const QString &text, int swfVersion);

} // namespace avm1
