#include "avm1/machine.h"
#include "playback/builtins.h"

namespace playback::builtins {

Object *installButton(Machine &machine) { return defineClass(machine, QStringLiteral("Button")); }

} // namespace playback::builtins
