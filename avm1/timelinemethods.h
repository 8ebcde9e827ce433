#pragma once

namespace avm1 {

class Machine;
class Object;

// The MovieClip methods that need nothing but the display object interface: play, stop, nextFrame,
// prevFrame, gotoAndPlay, gotoAndStop, getBytesLoaded, getBytesTotal. The host calls this on the
// MovieClip.prototype it builds and adds the rest (attachMovie, createEmptyMovieClip...) itself.
void installTimelineMethods(Machine &machine, Object *movieClipPrototype);

} // namespace avm1
