#pragma once

#include "playback/movie.h"

#include <QString>

namespace playback {

// Reads the movie file at `path` and loads it as the native engine plays it. The one answer to
// "which engine plays this file": the movie is null when the native engine does not play all of
// it, and the failure says why. Only regular files inside the movie's folder (see swf/folderfile.h), up
// to a size the engine holds in memory, are read.
LoadResult loadMovieFile(const QString &path);

} // namespace playback
