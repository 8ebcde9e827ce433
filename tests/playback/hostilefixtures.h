#pragma once

#include "swf/moviewriter.h"

#include <QByteArray>
#include <QColor>
#include <QSize>
#include <QString>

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

// The scripted movies' version, and the square the sprite movies show.
inline constexpr int scriptVersion = 8;
inline const QColor hostileSquare = Qt::red;
// Assembled actions, their end included.
QByteArray code(const QString &source);
// An empty movie of the suites' stage, of the scripts' version.
swf::MovieWriter scriptMovie();
// A sprite of one frame that places what `placement` says.
swf::MovieWriter spriteOf(const swf::PlaceObject &placement);
// Sprite 2 shows the red square; a second sprite 2 places sprite 2 inside itself.
QByteArray selfPlacingSprite();
// Sprites 2 and 3 each place the other, through a second definition of sprite 2.
QByteArray spritesPlacingEachOther();
// Sprite n places sprite n - 1, down to the square; the root places the last.
QByteArray spriteChain(int length);
// A frame script that makes `count` empty clips, each inside the one before.
QByteArray nestedEmptyClips(int count);

} // namespace fixtures
