#include "avm1/machine.h"
#include "playback/builtins.h"

namespace playback::builtins {

Object *installButton(Machine &machine)
{
    Object *prototype = defineClass(machine, QStringLiteral("Button"));
    // Unlike MovieClip's, these two show in for..in. A button whose enabled is false takes no mouse events.
    prototype->define(QStringLiteral("enabled"), true);
    prototype->define(QStringLiteral("useHandCursor"), true);
    return prototype;
}

} // namespace playback::builtins
