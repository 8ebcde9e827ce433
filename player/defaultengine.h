#pragma once

#include "player/playerengine.h"

#include <QString>

#include <memory>

class QWidget;

namespace player {

// Chooses the engine that player controls created from now on use; an empty factory brings back
// the default one, which chooses per movie: our own engine when it plays the whole movie, Ruffle
// otherwise.
void setEngineFactory(EngineFactory factory);

// A new engine for a player control, its widget a child of parent. Throws Error when the engine
// cannot start.
std::unique_ptr<PlayerEngine> createEngine(QWidget *parent);

// Chooses how the default engine brings up Ruffle; an empty factory brings back the launcher's way,
// Ruffle in a process of its own.
void setRuffleFactory(EngineFactory factory);

// The user is about to play the movie at moviePath (the pointer rests on its link): when Ruffle will
// play it, its engine process starts now, so that the play starts sooner. forgetPlay() ends it when
// the play does not come.
void preparePlay(const QString &moviePath);
void forgetPlay();

} // namespace player
