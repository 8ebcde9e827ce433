/*
 * Builds the script's Key object: a broadcaster carrying named key codes, query methods and
 * listener methods. The key state is not kept here; isDown, getCode and getAscii ask the host's
 * input at each call, so a script sees whatever the host has recorded by then.
 */
#include "avm1/machine.h"
#include "playback/builtins.h"
#include "playback/scripthost.h"

#include <utility>

namespace playback::builtins {

void installKey(Machine &m, ScriptHost &host)
{
    Object *key = newBroadcaster(m, QStringLiteral("Key"));
    // clang-format off
    const std::pair<const char *, int> keyCodes[] = {
        {"BACKSPACE", 8}, {"TAB", 9}, {"ENTER", 13}, {"SHIFT", 16}, {"CONTROL", 17}, {"CAPSLOCK", 20},
        {"ESCAPE", 27}, {"SPACE", 32}, {"PGUP", 33}, {"PGDN", 34}, {"END", 35}, {"HOME", 36}, {"LEFT", 37},
        {"UP", 38}, {"RIGHT", 39}, {"DOWN", 40}, {"INSERT", 45}, {"DELETEKEY", 46},
    };
    // clang-format on
    for (const auto &[name, code] : keyCodes)
        key->define(QString::fromLatin1(name), code);
    // The stored functions hold `host` by reference, so it must outlive any call a script can make
    // to them. The argument is converted to a 32-bit integer before the lookup.
    m.defineMethod(key, QStringLiteral("isDown"), [&host](Machine &machine, Object *, Arguments a) {
        return Value(host.input().keyDown(machine.toInt32(argument(a, 0))));
    });
    m.defineMethod(key, QStringLiteral("getCode"),
                   [&host](Machine &, Object *, Arguments) { return Value(host.input().lastKey()); });
    m.defineMethod(key, QStringLiteral("getAscii"),
                   [&host](Machine &, Object *, Arguments) { return Value(host.input().lastAscii()); });
    m.defineMethod(key, QStringLiteral("isToggled"), [](Machine &, Object *, Arguments) { return Value(false); });
    defineListenerMethods(m, key, QStringLiteral("Key"));
}

} // namespace playback::builtins
