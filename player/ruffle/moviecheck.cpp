/*
 * Opens movies by the resolution a page request goes through and refuses those whose header fails.
 * A checked movie can be kept open for the page. The first request for its path takes it; later
 * ones open and check the file again.
 */
#include "player/ruffle/moviecheck.h"

#include "player/ruffle/movieheader.h"
#include "player/ruffle/schemerequest.h"

#include <QFileInfo>
#include <QIODevice>

#include <utility>

namespace player {

bool holdsPlayableMovie(QIODevice &file)
{
    const MovieCheck check = checkMovieHeader(
        [&](std::uint8_t *buffer, std::size_t size) {
            const qint64 got = file.read(reinterpret_cast<char *>(buffer), qint64(size));
            // A read error gives -1, which must count as the end: cast as it is, it would become a
            // huge size.
            return got > 0 ? std::size_t(got) : std::size_t(0);
        },
        std::uint64_t(file.size()));
    return file.seek(0) && check.fault == MovieFault::None;
}

CheckedMovie openCheckedMovie(const QString &moviePath)
{
    const ServedFile served = resolveRequest(movieUrl(moviePath), QString(), QFileInfo(moviePath).absolutePath());
    CheckedMovie movie;
    movie.file = openServedFile(served);
    // The problem keeps its default, Unreadable.
    if (!movie.file)
        return movie;
    if (!holdsPlayableMovie(*movie.file)) {
        movie.file.reset();
        movie.problem = MovieProblem::Damaged;
        return movie;
    }
    movie.problem = MovieProblem::None;
    movie.servedPath = served.path;
    return movie;
}

void ServedFiles::keepCheckedMovie(CheckedMovie movie) { m_kept = std::move(movie); }

void ServedFiles::forgetCheckedMovie() { m_kept = {}; }

std::unique_ptr<QIODevice> ServedFiles::open(const ServedFile &file)
{
    if (file.mimeType != movieMimeType)
        return openServedFile(file);
    // The exchange empties m_kept, so the open file is handed out only once.
    if (m_kept.file && file.path == m_kept.servedPath)
        return std::exchange(m_kept, {}).file;
    std::unique_ptr<QIODevice> movie = openServedFile(file);
    if (movie && !holdsPlayableMovie(*movie))
        movie.reset();
    return movie;
}

} // namespace player
