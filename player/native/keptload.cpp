#include "player/native/keptload.h"

#include "playback/moviefile.h"

#include <QFileInfo>

#include <utility>

namespace player {

MovieStamp stampOf(const QString &moviePath)
{
    const QFileInfo file(moviePath);
    return {moviePath, file.size(), file.lastModified()};
}

const playback::LoadResult &KeptLoad::keep(const QString &moviePath)
{
    m_kept.reset();
    // Stamped before the read: a file that changes while it is read no longer matches its stamp.
    m_kept = Kept{stampOf(moviePath), playback::loadMovieFile(moviePath)};
    return m_kept->load;
}

playback::LoadResult KeptLoad::take(const QString &moviePath)
{
    std::optional<Kept> kept = std::exchange(m_kept, std::nullopt);
    if (kept && kept->stamp == stampOf(moviePath))
        return std::move(kept->load);
    return playback::loadMovieFile(moviePath);
}

void KeptLoad::forget() { m_kept.reset(); }

} // namespace player
