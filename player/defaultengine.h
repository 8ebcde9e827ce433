#pragma once

#include "player/playerengine.h"

#include <memory>

class QWidget;

namespace player {

// The engine player controls use unless a factory has been chosen; defined beside that engine.
std::unique_ptr<PlayerEngine> createDefaultEngine(QWidget *parent);

} // namespace player
