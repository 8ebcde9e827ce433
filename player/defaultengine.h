#pragma once

#include "player/enginesetup.h"
#include "player/playerengine.h"

#include <QString>

#include <memory>

class QWidget;

namespace player {

// A new engine for a player control, its widget a child of parent, made as the setup says. Throws
// Error when the engine cannot start.
std::unique_ptr<PlayerEngine> createEngine(QWidget *parent, const EngineSetup &setup);

// The user is about to play the movie at moviePath (the pointer rests on its link): our engine's
// process starts for it now and checks and loads it, and when it answers that Ruffle will play it,
// Ruffle's engine process starts, so that the play starts sooner. forgetPlay() lets both go when the
// play does not come.
void preparePlay(const QString &moviePath, const EngineSetup &setup);
void forgetPlay();

} // namespace player
