#include "player/ruffle/schemerequest.h"

#include "player/ruffle/enginefiles.h"
#include "swf/folderfile.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>

#include <array>

namespace player {

namespace {

const QString schemeHost = QStringLiteral("app");
const QString engineArea = QStringLiteral("ruffle");
const QString movieArea = QStringLiteral("movie");

struct PageResource
{
    const char *name;
    const char *resource;
};

constexpr std::array pageResources = {
    PageResource{"player.html", ":/player/player.html"},
    PageResource{"host.js", ":/player/host.js"},
};

struct MimeByExtension
{
    const char *extension;
    const char *mimeType;
};

// Set by hand where the engine depends on them: the module must come as application/wasm.
constexpr std::array fixedMimeTypes = {
    MimeByExtension{"html", "text/html"},
    MimeByExtension{"js", "text/javascript"},
    MimeByExtension{"wasm", "application/wasm"},
    MimeByExtension{"swf", movieMimeType},
};

QUrl schemeUrl(const QString &path)
{
    QUrl url;
    url.setScheme(QLatin1String(schemeName));
    url.setHost(schemeHost);
    url.setPath(path, QUrl::DecodedMode);
    return url;
}

QByteArray mimeTypeFor(const QString &path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    for (const MimeByExtension &entry : fixedMimeTypes)
        if (extension == QLatin1String(entry.extension))
            return entry.mimeType;
    return QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().toUtf8();
}

int hexValue(QChar c)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return c.unicode() - '0';
    if (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'))
        return c.toLower().unicode() - 'a' + 10;
    return -1;
}

// An escape may stand for a letter of a file name, a percent sign included (the path is decoded
// once), never for something that changes the path's shape.
bool hasEscapedStructure(const QString &encodedPath)
{
    for (qsizetype at = encodedPath.indexOf(QLatin1Char('%')); at >= 0;
         at = encodedPath.indexOf(QLatin1Char('%'), at + 1)) {
        if (at + 2 >= encodedPath.size())
            return true;
        const int high = hexValue(encodedPath.at(at + 1));
        const int low = hexValue(encodedPath.at(at + 2));
        if (high < 0 || low < 0)
            return true;
        const int byte = high * 16 + low;
        if (byte < 0x20 || byte == 0x7f || QByteArrayView("/\\.").contains(char(byte)))
            return true;
    }
    return false;
}

bool isPlainSegment(const QString &segment)
{
    if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
        return false;
    for (const QChar c : segment)
        if (c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return true;
}

ServedFile served(ServedFile::Source source, const QString &path, const QString &folder = {})
{
    return {source, path, mimeTypeFor(path), folder};
}

ServedFile movieFile(const QStringList &relative, const QString &movieFolder)
{
    if (movieFolder.isEmpty())
        return {};
    const QString root = QFileInfo(movieFolder).canonicalFilePath();
    const QFileInfo target(QDir(movieFolder).filePath(relative.join(QLatin1Char('/'))));
    const QString resolved = target.canonicalFilePath();
    if (root.isEmpty() || resolved.isEmpty() || !QFileInfo(resolved).isFile() ||
        !resolved.startsWith(root + QLatin1Char('/')))
        return {};
    return served(ServedFile::Source::File, resolved, root);
}

} // namespace

QUrl pageUrl() { return schemeUrl(QStringLiteral("/player.html")); }
QUrl movieFolderUrl() { return schemeUrl(QLatin1Char('/') + movieArea + QLatin1Char('/')); }

QUrl movieUrl(const QString &moviePath)
{
    return schemeUrl(QLatin1Char('/') + movieArea + QLatin1Char('/') + QFileInfo(moviePath).fileName());
}

ServedFile resolveRequest(const QUrl &url, const QString &engineFolder, const QString &movieFolder)
{
    if (!url.isValid() || url.scheme() != QLatin1String(schemeName) || url.host() != schemeHost ||
        !url.userInfo().isEmpty() || url.port() != -1)
        return {};
    if (hasEscapedStructure(url.path(QUrl::FullyEncoded)))
        return {};
    const QString path = url.path(QUrl::FullyDecoded);
    if (!path.startsWith(QLatin1Char('/')))
        return {};
    const QStringList segments = path.mid(1).split(QLatin1Char('/'));
    for (const QString &segment : segments)
        if (!isPlainSegment(segment))
            return {};

    if (segments.size() == 1) {
        for (const PageResource &page : pageResources)
            if (segments.front() == QLatin1String(page.name))
                return served(ServedFile::Source::Resource, QLatin1String(page.resource));
        return {};
    }
    if (segments.front() == engineArea) {
        if (engineFolder.isEmpty() || segments.size() != 2 || !engineFileNames().contains(segments.back()))
            return {};
        const QFileInfo file(QDir(engineFolder).filePath(segments.back()));
        if (!file.isFile())
            return {};
        // The engine's own files may be links to where the engine is installed.
        const QString resolved = file.canonicalFilePath();
        return served(ServedFile::Source::File, resolved, QFileInfo(resolved).absolutePath());
    }
    if (segments.front() == movieArea)
        return movieFile(segments.mid(1), movieFolder);
    return {};
}

std::unique_ptr<QIODevice> openServedFile(const ServedFile &file)
{
    switch (file.source) {
    case ServedFile::Source::Refused:
        return {};
    case ServedFile::Source::Resource: {
        auto resource = std::make_unique<QFile>(file.path);
        if (!resource->open(QIODevice::ReadOnly))
            return {};
        return resource;
    }
    case ServedFile::Source::File:
        return swf::openFolderFile(file.folder, file.path).file;
    }
    return {};
}

} // namespace player
