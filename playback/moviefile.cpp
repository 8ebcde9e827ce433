#include "playback/moviefile.h"

#include "swf/folderfile.h"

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
    const swf::FolderFile opened = swf::openFolderFile(info.absolutePath(), info.absoluteFilePath());
    if (!opened.file)
        return unreadable(opened.refusal);
    if (opened.file->size() > largestMovieBytes)
        return unreadable(QStringLiteral("larger than %1 bytes").arg(largestMovieBytes));
    return Movie::load(opened.file->read(largestMovieBytes), info.absolutePath());
}

} // namespace playback
