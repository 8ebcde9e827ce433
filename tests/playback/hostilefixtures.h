#pragma once

#include <QByteArray>
#include <QSize>

// Movies small on disk that ask the engine for far more memory or time than any real one, written for
// the budget suite and its benchmark.
namespace fixtures {

// A compressed movie of `frames` empty frames.
QByteArray emptyFramesMovie(int frames);
// `sprites` sprites of `frames` empty frames each, in a movie of one frame.
QByteArray spritesOfEmptyFramesMovie(int sprites, int frames);
// `count` lossless bitmaps of `size` pixels, each filling a shape placed on the first frame.
QByteArray bitmapsMovie(int count, QSize size);
// A script that keeps a new string of 2^`doublings` characters on every frame it plays.
QByteArray growingStringsMovie(int doublings);
// A script that adds `perFrame` objects to a list it keeps on every frame it plays.
QByteArray growingObjectsMovie(int perFrame);
// One shape of `edges` straight edges that all cross one another, placed on the first frame.
QByteArray crossingEdgesMovie(int edges);
// One shape of `edges` straight edges across the stage's width within 8 pixels of its top, placed
// `placements` times on the first frame.
QByteArray wideEdgesMovie(int edges, int placements = 1);

} // namespace fixtures
