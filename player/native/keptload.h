#pragma once

#include "playback/movie.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace player {

// What a load is kept by: the movie file's path, size and last modification.
struct MovieStamp
{
    QString path;
    qint64 size = 0;
    QDateTime modified;

    bool operator==(const MovieStamp &) const = default;
};

MovieStamp stampOf(const QString &moviePath);

// A movie read ahead of its play (while the pointer rests on its link), kept for the play that
// follows so that the file is read once. The play gets it only while the file is as it was when it
// was read; either way it then is gone.
class KeptLoad final
{
public:
    // Reads the movie and keeps what came of it in place of what was kept.
    const playback::LoadResult &keep(const QString &moviePath);
    // What was kept for the file as it is now; otherwise the movie read now.
    playback::LoadResult take(const QString &moviePath);
    void forget();

private:
    struct Kept
    {
        MovieStamp stamp;
        playback::LoadResult load;
    };
    std::optional<Kept> m_kept;
};

} // namespace player
