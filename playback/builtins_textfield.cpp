#include "avm1/machine.h"
#include "playback/builtins.h"
#include "playback/scripthost.h"

#include <cmath>

namespace playback::builtins {

namespace {

// Flash sizes a new field in whole twips of the numbers given in pixels.
int twips(Machine &machine, const Value &pixels)
{
    const double number = machine.toNumber(pixels) * 20;
    return std::isfinite(number) ? int(std::clamp(number, -1e9, 1e9)) : 0;
}

} // namespace

// The fields on the stage get this prototype; createTextField is MovieClip's.
Object *installTextField(Machine &machine, ScriptHost &host)
{
    Object *prototype = defineClass(machine, QStringLiteral("TextField"));
    machine.defineMethod(prototype, QStringLiteral("removeTextField"), [&host](Machine &, Object *t, Arguments) {
        if (ScriptClip *field = ScriptHost::asClip(t); field && field->depth() >= 0)
            host.removeSprite(field);
        return Value();
    });
    Object *clipPrototype =
        machine.getMember(machine.getMember(machine.global(), QStringLiteral("MovieClip")), QStringLiteral("prototype"))
            .object();
    machine.defineMethod(clipPrototype, QStringLiteral("createTextField"), [&host](Machine &m, Object *t, Arguments a) {
        ScriptClip *parent = ScriptHost::asClip(t);
        const QRect box(twips(m, argument(a, 2)), twips(m, argument(a, 3)), twips(m, argument(a, 4)),
                        twips(m, argument(a, 5)));
        ScriptClip *field =
            parent ? host.createTextField(parent, m.toString(argument(a, 0)), m.toInt32(argument(a, 1)), box) : nullptr;
        // Before SWF 8 the method returned nothing.
        return field && m.swfVersion() >= 8 ? Value(m.clipObject(field)) : Value();
    });
    return prototype;
}

} // namespace playback::builtins
