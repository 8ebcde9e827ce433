#pragma once

#include "tools/swfframes/inputscript.h"

#include <QString>

#include <vector>

namespace playback {
class Player;
}

namespace swfframes {

// The events of an input file as the native engine's stage takes them from the player window: the
// mouse in stage twips, keys with Flash's key codes and the character they type.
class NativeInput final
{
public:
    // The first event the native engine cannot take, described; empty when it takes them all. Text
    // typed or edited by the key just pressed is part of that key press and taken with it.
    static QString untakable(const InputScript &script);

    static void inject(playback::Player &player, const std::vector<InputEvent> &batch);
};

} // namespace swfframes
