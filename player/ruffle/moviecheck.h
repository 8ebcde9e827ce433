#pragma once

#include <QIODevice>
#include <QString>

#include <memory>

namespace player {

enum class MovieProblem {
    None,
    Unreadable, // not a regular file, not readable, or not inside its own folder once links are followed
    Damaged,    // read, but it cannot be a playable movie (see movieheader.h)
};

// A movie opened the way the page is served it, its header read.
struct CheckedMovie
{
    MovieProblem problem = MovieProblem::Unreadable;
    QString servedPath;              // the file's canonical path, as the page's request resolves to it
    std::unique_ptr<QIODevice> file; // back at its start; only when there is no problem
};

// Opens the movie at the full path the way the page would be served it, then reads its header.
CheckedMovie openCheckedMovie(const QString &moviePath);

// Reads the open file's header (see movieheader.h) and goes back to its start; false for a file
// that cannot be a playable movie.
bool holdsPlayableMovie(QIODevice &file);

struct ServedFile;

// The content of what the page's requests are allowed (see resolveRequest()): a movie only when its
// header says it can be one, read from the very file it is served from. The movie the engine opened
// and checked to play is served from that open file once, without a second check; anything swapped
// in under its name since never takes its place.
class ServedFiles final
{
public:
    void keepCheckedMovie(CheckedMovie movie);
    void forgetCheckedMovie();
    // Empty when the file is refused.
    std::unique_ptr<QIODevice> open(const ServedFile &file);

private:
    CheckedMovie m_kept;
};

} // namespace player
