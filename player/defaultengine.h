#pragma once

#include "player/playerengine.h"

#include <memory>

class QWidget;

namespace player {

// The engine player controls use unless a factory has been chosen: our own engine for the movies it
// plays completely, Ruffle for the others.
std::unique_ptr<PlayerEngine> createDefaultEngine(QWidget *parent);

} // namespace player
