/*
 * Sorts a movie path into unreadable, damaged or playable by opening it as a page request would
 * and reading its header; the file is closed again when the check returns.
 */
#include "player/ruffle/moviefile.h"

#include "player/ruffle/movieheader.h"
#include "player/ruffle/schemerequest.h"

#include <QFileInfo>
#include <QIODevice>

namespace player {

bool holdsPlayableMovie(QIODevice &file)
{
    const MovieCheck check = checkMovieHeader(
        [&](std::uint8_t *buffer, std::size_t size) {
            const qint64 got = file.read(reinterpret_cast<char *>(buffer), qint64(size));
            return got > 0 ? std::size_t(got) : std::size_t(0);
        },
        std::uint64_t(file.size()));
    // The seek comes before the verdict, so a refused file is back at its start too.
    return file.seek(0) && check.fault == MovieFault::None;
}

MovieProblem checkMovieFile(const QString &moviePath)
{
    const std::unique_ptr<QIODevice> file =
        openServedFile(resolveRequest(movieUrl(moviePath), QString(), QFileInfo(moviePath).absolutePath()));
    if (!file)
        return MovieProblem::Unreadable;
    return holdsPlayableMovie(*file) ? MovieProblem::None : MovieProblem::Damaged;
}

} // namespace player
