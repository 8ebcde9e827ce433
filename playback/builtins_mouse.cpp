/*
 * Makes the script object Mouse, whose hide and show set one flag in the host's input.
 */
#include "avm1/machine.h"
#include "playback/builtins.h"
#include "playback/scripthost.h"

namespace playback::builtins {

void installMouse(Machine &m, ScriptHost &host)
{
    Object *mouse = newBroadcaster(m, QStringLiteral("Mouse"));
    m.defineMethod(mouse, QStringLiteral("hide"), [&host](Machine &, Object *, Arguments) {
        host.input().setMouseHidden(true);
        // The result is fixed: true from hide, false from show, whatever the state was before.
        return Value(true);
    });
    m.defineMethod(mouse, QStringLiteral("show"), [&host](Machine &, Object *, Arguments) {
        host.input().setMouseHidden(false);
        return Value(false);
    });
    defineListenerMethods(m, mouse, QStringLiteral("Mouse"));
}

} // namespace playback::builtins
