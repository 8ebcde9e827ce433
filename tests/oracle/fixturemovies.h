#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QSize>
#include <QStringList>

// Small movies made with the SWF writer, so that what each frame shows and traces is known exactly.
namespace fixtures {

struct Frame
{
    QColor fill;          // the whole stage in this colour
    QStringList traces;   // trace() calls of the frame's script, in order
    QString load;         // a movie the frame's script loads, relative to this one
    int loadLevel = 2;    // the level it loads into
    int randomTraces = 0; // trace(random(1000000)) calls after the traces
};

// A looping movie of the given frames at 12 frames a second on a dark blue stage.
QByteArray movie(QSize stage, const QList<Frame> &frames);

// An empty one-frame movie that declares ActionScript 3, on a stage of the colour.
QByteArray actionScript3Movie(QSize stage, const QColor &background);

} // namespace fixtures
