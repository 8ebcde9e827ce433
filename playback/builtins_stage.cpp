/*
 * Fills the Stage object with values taken once at install: the movie's size and fixed settings.
 * They are defined as plain values with no setter, so a script's write triggers no code here.
 */
#include "avm1/machine.h"
#include "playback/builtins.h"
#include "playback/movie.h"

namespace playback::builtins {

// The movie's own size, as under the show-all scale mode.
void installStage(Machine &m, const Movie &movie)
{
    Object *stage = newBroadcaster(m, QStringLiteral("Stage"));
    stage->define(QStringLiteral("width"), movie.stageSize().width());
    stage->define(QStringLiteral("height"), movie.stageSize().height());
    stage->define(QStringLiteral("scaleMode"), QStringLiteral("showAll"));
    stage->define(QStringLiteral("align"), QString());
    stage->define(QStringLiteral("showMenu"), true);
    defineListenerMethods(m, stage, QStringLiteral("Stage"));
}

} // namespace playback::builtins
