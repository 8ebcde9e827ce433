#include "avm1/machine.h"
#include "playback/builtins.h"

namespace playback::builtins {

// System.capabilities: a desktop player on Linux.
void installSystem(Machine &m)
{
    Object *global = m.global();
    Object *system = m.newObject();
    global->define(QStringLiteral("System"), system, avm1::PropertyFlag::DontEnum);
    Object *capabilities = m.newObject();
    system->define(QStringLiteral("capabilities"), capabilities);
    capabilities->define(QStringLiteral("version"), QStringLiteral("LNX 8,0,0,0"));
    capabilities->define(QStringLiteral("os"), QStringLiteral("Linux"));
    capabilities->define(QStringLiteral("playerType"), QStringLiteral("StandAlone"));
    capabilities->define(QStringLiteral("language"), QStringLiteral("es"));
    capabilities->define(QStringLiteral("hasAudio"), true);
    capabilities->define(QStringLiteral("hasMP3"), true);
    capabilities->define(QStringLiteral("hasVideoEncoder"), false);
    capabilities->define(QStringLiteral("screenResolutionX"), 1920);
    capabilities->define(QStringLiteral("screenResolutionY"), 1080);
    capabilities->define(QStringLiteral("isDebugger"), false);
    m.defineMethod(system, QStringLiteral("showSettings"), [](Machine &, Object *, Arguments) { return Value(); });
}

} // namespace playback::builtins
