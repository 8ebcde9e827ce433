#pragma once

#include "swf/movie.h"

#include <optional>
#include <vector>

namespace swf {

// The character a tag defines or adds to (a font's info, a sprite's init actions): the id its body
// starts with. None for tags of no character of their own.
std::optional<quint16> ownCharacterId(const Tag &tag);

// Where a tag's body holds character ids, its own first, a sprite's children's included: what a
// character lent to another movie has renumbered. None when the tag names characters in a way not
// listed here (buttons, static text, bitmap fills), or is damaged.
std::optional<std::vector<qsizetype>> characterIdPositions(const Tag &tag);

} // namespace swf
