#include "avm1/machine.h"
#include "playback/builtins.h"
#include "playback/movie.h"

#include <memory>

namespace playback::builtins {

namespace {

Value nothing(Machine &, Object *, Arguments) { return {}; }

// System.security of a movie played from its folder: FileAttributes chooses which local sandbox.
void installSecurity(Machine &m, Object *system, const Movie &movie)
{
    Object *security = m.newObject();
    system->define(QStringLiteral("security"), security);
    security->define(QStringLiteral("sandboxType"),
                     movie.usesNetwork() ? QStringLiteral("localWithNetwork") : QStringLiteral("localWithFile"));
    for (const char *name : {"allowDomain", "allowInsecureDomain", "loadPolicyFile"})
        m.defineMethod(security, QLatin1String(name), nothing);
}

} // namespace

// System.capabilities: a desktop player on Linux.
void installSystem(Machine &m, const Movie &movie)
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
    m.defineMethod(system, QStringLiteral("showSettings"), nothing);
    installSecurity(m, system, movie);
    // The text stays in this process for the session: no other program sees it.
    auto clipboard = std::make_shared<QString>();
    m.defineMethod(system, QStringLiteral("setClipboard"), [clipboard](Machine &machine, Object *, Arguments a) {
        *clipboard = machine.toString(argument(a, 0));
        return Value();
    });
}

// No screen reader is ever attached, so there is nothing to tell one.
void installAccessibility(Machine &m)
{
    Object *accessibility = m.newObject();
    m.global()->define(QStringLiteral("Accessibility"), accessibility, avm1::PropertyFlag::DontEnum);
    // The methods came with Flash 6: SWF 5 movies do not see them.
    constexpr quint16 fromSwf6 = avm1::PropertyFlag::DontEnum | 0x0080;
    const auto method = [&](const char *name, avm1::NativeFunction function) {
        accessibility->define(QLatin1String(name), m.newFunction(std::move(function)), fromSwf6);
    };
    method("isActive", [](Machine &, Object *, Arguments) { return Value(false); });
    method("updateProperties", nothing);
    method("sendEvent", nothing);
}

} // namespace playback::builtins
