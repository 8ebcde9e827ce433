#include "avm1/machine.h"
#include "playback/builtins.h"

namespace playback::builtins {

// Scripts may name the class; the fields on the stage come from the movie and get MovieClip's prototype.
void installTextField(Machine &machine) { defineClass(machine, QStringLiteral("TextField")); }

} // namespace playback::builtins
