#pragma once

#include <QString>

class QIODevice;

namespace player {

enum class MovieProblem {
    None,
    Unreadable, // not a regular file, not readable, or not inside its own folder once links are followed
    Damaged,    // read, but it cannot be a playable movie (see movieheader.h)
};

// Checks the movie at the full path the way the page would be served it, then reads its header.
MovieProblem checkMovieFile(const QString &moviePath);

// Reads the open file's header (see movieheader.h) and goes back to its start; false for a file
// that cannot be a playable movie.
bool holdsPlayableMovie(QIODevice &file);

} // namespace player
