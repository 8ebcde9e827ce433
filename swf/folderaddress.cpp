/*
 * Decides from its text alone whether an address stays inside the movie's folder; no file is
 * looked at, so links are not followed here. resolveFolderAddress() sorts out schemes first, then
 * cuts off the query or fragment and hands the rest to folderPath(), which checks the escapes,
 * decodes once and checks the segments. A refusal travels as an empty path and ends as the default
 * Kind::Refused.
 */
#include "swf/folderaddress.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

#include <array>

namespace swf {

namespace {

constexpr std::array networkSchemes = {"http", "https", "ftp"};

int hexValue(QChar c)
{
    const char16_t letter = c.toLower().unicode();
    if (letter >= u'0' && letter <= u'9')
        return letter - u'0';
    if (letter >= u'a' && letter <= u'f')
        return letter - u'a' + 10;
    return -1;
}

bool isControl(char16_t c) { return c < 0x20 || c == 0x7f; }

// Needs the path still encoded: once decoded, "%2F" cannot be told from a real slash. "%2e" gives
// 2 * 16 + 14 = 46, a dot, and is refused; "%252e" passes and decodes to the literal text "%2e".
bool hasEscapedStructure(QStringView encodedPath)
{
    for (qsizetype at = encodedPath.indexOf(u'%'); at >= 0; at = encodedPath.indexOf(u'%', at + 1)) {
        if (at + 2 >= encodedPath.size())
            return true;
        const int high = hexValue(encodedPath.at(at + 1));
        const int low = hexValue(encodedPath.at(at + 2));
        if (high < 0 || low < 0)
            return true;
        const int byte = high * 16 + low;
        if (isControl(char16_t(byte)) || QByteArrayView("/\\.").contains(char(byte)))
            return true;
    }
    return false;
}

bool isPlainSegment(QStringView segment)
{
    // A leading, trailing or doubled slash leaves an empty segment, so absolute paths fail here.
    if (segment.isEmpty() || segment == u"." || segment == u"..")
        return false;
    for (const QChar c : segment)
        if (c == u'\\' || isControl(c.unicode()))
            return false;
    return true;
}

// The scheme of "name:rest", lower case; empty when there is none. A single letter is a drive.
QString schemeOf(QStringView address)
{
    const qsizetype colon = address.indexOf(u':');
    if (colon < 1)
        return {};
    for (qsizetype i = 0; i < colon; ++i) {
        const QChar c = address.at(i);
        const bool allowed = c.isLetter() || (i > 0 && (c.isDigit() || c == u'+' || c == u'-' || c == u'.'));
        if (!allowed || c.unicode() > 0x7f)
            return {};
    }
    // "C:/a" gives "c", which is no network scheme, so resolveFolderAddress() refuses it.
    return address.first(colon).toString().toLower();
}

} // namespace

QString folderPath(QStringView encodedPath)
{
    if (hasEscapedStructure(encodedPath))
        return {};
    const QString path = QString::fromUtf8(QByteArray::fromPercentEncoding(encodedPath.toUtf8()));
    for (const QStringView segment : QStringView(path).split(u'/'))
        if (!isPlainSegment(segment))
            return {};
    return path;
}

FolderAddress resolveFolderAddress(QStringView address)
{
    const QString scheme = schemeOf(address);
    if (!scheme.isEmpty()) {
        for (const char *network : networkSchemes)
            if (scheme == QLatin1String(network))
                return {FolderAddress::Kind::Network, {}};
        return {};
    }
    // Cut before decoding, so that an escaped "%3F" stays part of the file name.
    qsizetype end = 0;
    while (end < address.size() && address.at(end) != u'?' && address.at(end) != u'#')
        ++end;
    const QString path = folderPath(address.first(end));
    if (path.isEmpty())
        return {};
    return {FolderAddress::Kind::Inside, path};
}

} // namespace swf
