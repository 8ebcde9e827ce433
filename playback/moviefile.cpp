#include "playback/moviefile.h"

#include <QFile>
#include <QFileInfo>

namespace playback {

namespace {

// Bigger movies are not held in memory whole by our engine; Ruffle streams them.
constexpr qint64 largestMovieBytes = qint64(512) << 20;

LoadResult unreadable(const QString &detail)
{
    LoadResult result;
    result.failure = EngineFailure::unreadable(detail);
    return result;
}

} // namespace

LoadResult loadMovieFile(const QString &path)
{
    const QFileInfo info(path);
    // A pipe or a device would block the read, or never end.
    if (!info.isFile())
        return unreadable(QStringLiteral("not a regular file"));
    if (info.size() > largestMovieBytes)
        return unreadable(QStringLiteral("larger than %1 bytes").arg(largestMovieBytes));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return unreadable(file.errorString());
    return Movie::load(file.read(largestMovieBytes));
}

} // namespace playback
