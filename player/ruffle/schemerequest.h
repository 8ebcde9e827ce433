#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <memory>

class QIODevice;

namespace player {

// The one URL scheme through which the player's page reads anything from this machine:
//   zafrel://app/player.html, zafrel://app/host.js   the host page, from the program's resources
//   zafrel://app/ruffle/<name>                        one of the engine's files, by its fixed name
//   zafrel://app/movie/<relative path>                a file inside the movie's own folder
inline constexpr char schemeName[] = "zafrel";
inline constexpr char movieMimeType[] = "application/x-shockwave-flash";

QUrl pageUrl();
QUrl movieFolderUrl();
// The address under which the page loads the movie at the given full path.
QUrl movieUrl(const QString &moviePath);

struct ServedFile
{
    enum class Source { Refused, Resource, File };

    Source source = Source::Refused;
    QString path; // a resource path or a file's canonical path
    QByteArray mimeType;
    QString folder; // for a file, the folder it must still lie inside when it is opened
};

// Decides what a request of the page gets. The path is checked and decoded by the rule our engine's
// loads use too (swf/folderaddress.h), so "%25" is a percent sign in a file name. Anything that is
// not exactly one of the forms above is refused: another host, an escaped separator or dot, an
// empty, "." or ".." segment, a backslash, an engine file off the list, or a movie-folder path that
// leaves the folder once links are followed.
ServedFile resolveRequest(const QUrl &url, const QString &engineFolder, const QString &movieFolder);

} // namespace player

namespace player {

// The content of what resolveRequest() allowed, read from a file opened and checked once more, by
// the rule our engine reads movies by (swf/folderfile.h), so that what is served is what was
// checked; empty when it is refused.
std::unique_ptr<QIODevice> openServedFile(const ServedFile &file);

} // namespace player
