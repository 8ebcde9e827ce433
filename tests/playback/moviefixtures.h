#pragma once

#include "playback/movie.h"
#include "playback/player.h"
#include "swf/moviewriter.h"

#include <QColor>
#include <QImage>
#include <QRect>

#include <memory>

// Small movies for the playback suites: a 80 × 60 pixel stage on a white background, filled
// rectangles of one colour each, placed by pixel position.
namespace fixtures {

inline constexpr QSize stage{80, 60};

swf::MovieWriter newMovie();
swf::Rgba rgba(const QColor &color);

// A rectangle of `size` pixels whose top left corner is the character's origin.
swf::DefineShape rectangle(quint16 id, const QColor &color, QSize size = {20, 20});
// A shape filled with a bitmap of `size` pixels in one colour, drawn 1:1 as recorders tile.
swf::DefineShape bitmapTile(quint16 id, quint16 bitmapId, QSize size);
void defineSolidBitmap(swf::MovieWriter &movie, quint16 id, QSize size, const QColor &color);

swf::Matrix at(QPoint pixels);
swf::PlaceObject place(quint16 depth, quint16 characterId, QPoint pixels = {});
swf::PlaceObject move(quint16 depth, QPoint pixels);
swf::PlaceObject replace(quint16 depth, quint16 characterId);

// A shape filled with a bitmap whose data cannot be inflated, placed in the second frame: the engine
// finds out only when it draws it.
QByteArray undecodableBitmapMovie();
// A red stage whose second frame's script jumps to itself for ever, until the machine stops it.
QByteArray endlessScriptMovie();
// A red button over the stage's left half (768 x 576), whose release action goes to a green second frame.
QByteArray buttonMovie();

std::shared_ptr<const playback::Movie> load(const QByteArray &bytes);
// The picture of a player's current frame at the stage size, painted afresh.
QImage picture(playback::Player &player, QSize size = stage);

} // namespace fixtures
