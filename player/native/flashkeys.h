#pragma once

#include <QString>

namespace player {

// A key as a Flash movie sees it: Flash's key code and the printable ASCII character it types,
// either 0 when there is none.
struct FlashKey
{
    int code = 0;
    int ascii = 0;

    // A key with neither means nothing to the movie.
    bool reachesMovie() const { return code != 0 || ascii != 0; }
};

// The key with the Qt key code that typed the text.
FlashKey flashKey(int qtKey, const QString &text);

} // namespace player
