/*
 * Copies a display object in depth: the timeline a sprite owns is cloned along with its display
 * list, and so on down.
 */
#include "playback/displayobject.h"

namespace playback {

DisplayObject::DisplayObject(const DisplayObject &other)
    : characterId(other.characterId), matrix(other.matrix), colorTransform(other.colorTransform), ratio(other.ratio),
      hasRatio(other.hasRatio), clipDepth(other.clipDepth), name(other.name), visible(other.visible),
      filters(other.filters), blendMode(other.blendMode), placeFrame(other.placeFrame),
      movedByScript(other.movedByScript), clipActions(other.clipActions), text(other.text), field(other.field),
      bitmap(other.bitmap), smoothing(other.smoothing),
      timeline(other.timeline ? std::make_unique<TimelineState>(*other.timeline) : nullptr)
{
}

DisplayObject &DisplayObject::operator=(const DisplayObject &other)
{
    // The temporary selects the defaulted move assignment; without that overload this line would
    // call itself endlessly.
    if (this != &other)
        *this = DisplayObject(other);
    return *this;
}

} // namespace playback
