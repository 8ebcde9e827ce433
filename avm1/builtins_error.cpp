#include "avm1/builtins.h"
#include "avm1/machine.h"

namespace avm1::builtins {

void installError(Machine &machine)
{
    Object *prototype = machine.newObject();
    // A message replaces the prototype's only when one is given.
    FunctionObject *error = machine.newClass(prototype, [](Machine &m, Object *self, Arguments args) -> Value {
        if (self && !argument(args, 0).isUndefined())
            m.setMember(self, QStringLiteral("message"), args[0]);
        return {};
    });
    machine.global()->define(QStringLiteral("Error"), error, DontEnum);
    prototype->define(QStringLiteral("name"), QStringLiteral("Error"), DontEnum);
    prototype->define(QStringLiteral("message"), QStringLiteral("Error"), DontEnum);
    // The message as it is, an object staying an object.
    machine.defineMethod(prototype, QStringLiteral("toString"), [](Machine &m, Object *self, Arguments) -> Value {
        return self ? m.getMember(self, QStringLiteral("message")) : Value();
    });
}

} // namespace avm1::builtins
