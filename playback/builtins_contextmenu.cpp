/*
 * Gives script a menu object whose settings can be written and read back, with no effect on the
 * window's menu.
 */
#include "avm1/machine.h"
#include "playback/builtins.h"

namespace playback::builtins {

// The menu the window shows is its own; hiding built-in items is accepted.
void installContextMenu(Machine &m)
{
    Object *menuPrototype = defineClass(m, QStringLiteral("ContextMenu"), [](Machine &machine, Object *t, Arguments) {
        if (t) {
            // Created per instance, so menus do not share their items.
            machine.setMember(t, QStringLiteral("builtInItems"), machine.newObject());
            machine.setMember(t, QStringLiteral("customItems"), machine.newArray());
        }
        return Value();
    });
    m.defineMethod(menuPrototype, QStringLiteral("hideBuiltInItems"), [](Machine &machine, Object *t, Arguments) {
        if (Object *items = t ? machine.getMember(t, QStringLiteral("builtInItems")).object() : nullptr) {
            // The names exist on builtInItems only after this call, since the constructor leaves
            // that object empty.
            for (const char *name : {"save", "zoom", "quality", "play", "loop", "rewind", "forward_back", "print"})
                machine.setMember(items, QString::fromLatin1(name), false);
        }
        return Value();
    });
}

} // namespace playback::builtins
