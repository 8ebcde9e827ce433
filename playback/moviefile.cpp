#include "playback/moviefile.h"

#include "playback/folderloader.h"
#include "swf/folderfile.h"

#include <QFileInfo>

namespace playback {

namespace {

// Bigger movies are not held in memory whole by our engine; Ruffle streams them.
constexpr qint64 largestMovieBytes = FolderLoader::largestMovieBytes;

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
    // Read for its size, not for the largest: a read of the largest would allocate all of it first.
    return Movie::load(opened.file->read(opened.file->size()), info.absolutePath());
}

} // namespace playback
