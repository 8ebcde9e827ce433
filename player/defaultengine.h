#pragma once

#include "player/playerengine.h"

#include <memory>

class QWidget;

namespace player {

// The engine player controls use unless a factory has been chosen: our own engine for the movies it
// plays completely, Ruffle for the others.
std::unique_ptr<PlayerEngine> createDefaultEngine(QWidget *parent);

// Chooses how the default engine brings up Ruffle; an empty factory brings back the launcher's way,
// Ruffle in a process of its own.
void setRuffleFactory(EngineFactory factory);

} // namespace player
