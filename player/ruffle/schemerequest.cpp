/*
 * Maps the page's URLs to program resources or files on disk, and opens the result.
 * resolveRequest() checks the URL's fixed parts and its path, then chooses by the path's segments
 * between host page, engine file and movie file. What fits none of them comes back as a default
 * ServedFile, whose source is Refused. openServedFile() turns the decision into an open device, or
 * null when it is refused or cannot be opened.
 */
#include "player/ruffle/schemerequest.h"

#include "player/ruffle/enginefiles.h"
#include "swf/folderaddress.h"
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
    // DecodedMode takes the path literally: a file named "a%20b.swf" is written with "%2520" in
    // the URL, so decoding once gives the file's name back, not "a b.swf".
    url.setPath(path, QUrl::DecodedMode);
    return url;
}

QByteArray mimeTypeFor(const QString &path)
{
    // Only the part after the last dot counts, in lower case, so "INTRO.SWF" still finds the "swf"
    // entry.
    const QString extension = QFileInfo(path).suffix().toLower();
    for (const MimeByExtension &entry : fixedMimeTypes)
        if (extension == QLatin1String(entry.extension))
            return entry.mimeType;
    // MatchExtension goes by the name alone, without reading the file's content.
    return QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().toUtf8();
}

ServedFile served(ServedFile::Source source, const QString &path, const QString &folder = {})
{
    return {source, path, mimeTypeFor(path), folder};
}

ServedFile movieFile(const QStringList &relative, const QString &movieFolder)
{
    // QDir takes an empty path as the current directory, so without a movie folder nothing is
    // looked up.
    if (movieFolder.isEmpty())
        return {};
    const QString root = QFileInfo(movieFolder).canonicalFilePath();
    const QFileInfo target(QDir(movieFolder).filePath(relative.join(QLatin1Char('/'))));
    const QString resolved = target.canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist. The slash after root matters:
    // with root "/m/a", "/m/a/x.swf" passes but "/m/ab/x.swf" does not.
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
    // The path stays encoded until folderPath() has checked it: decoded here, "%2F" could no
    // longer be told from a real separator.
    const QString encodedPath = url.path(QUrl::FullyEncoded);
    if (!encodedPath.startsWith(QLatin1Char('/')))
        return {};
    const QString path = swf::folderPath(QStringView(encodedPath).sliced(1));
    if (path.isEmpty())
        return {};
    const QStringList segments = path.split(QLatin1Char('/'));

    // A single segment can only be a page resource, so "movie" or "ruffle" alone is refused here.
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
        // The folder is taken from the resolved file, not from engineFolder, because a link's
        // target may lie elsewhere and the opening checks the file against this folder.
        return served(ServedFile::Source::File, resolved, QFileInfo(resolved).absolutePath());
    }
    // For "movie/sub/a.swf" the segments passed on are "sub" and "a.swf", which movieFile() joins
    // again below the movie folder.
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
