#pragma once

#include "player/playerengine.h"

#include <QString>

#include <memory>

class QWidget;

namespace player {

// The engine player controls use unless a factory has been chosen: our own engine for the movies it
// plays completely, Ruffle for the others.
std::unique_ptr<PlayerEngine> createDefaultEngine(QWidget *parent);

// Chooses how the default engine brings up Ruffle; an empty factory brings back the launcher's way,
// Ruffle in a process of its own.
void setRuffleFactory(EngineFactory factory);

// The user is about to play the movie at moviePath (the pointer rests on its link): when Ruffle will
// play it, its engine process starts now, so that the play starts sooner. forgetPlay() ends it when
// the play does not come.
void preparePlay(const QString &moviePath);
void forgetPlay();

} // namespace player
