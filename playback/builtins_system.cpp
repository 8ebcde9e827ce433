#include "avm1/machine.h"
#include "playback/builtins.h"
#include "playback/movie.h"

#include <QUrl>

#include <memory>

namespace playback::builtins {

namespace {

Value nothing(Machine &, Object *, Arguments) { return {}; }

// System.security of a movie played from its folder: FileAttributes chooses which local sandbox.
// allowDomain and the others answer as a local movie's did: true for any argument, false for none.
void installSecurity(Machine &m, Object *system, const Movie &movie)
{
    Object *security = m.newObject();
    system->define(QStringLiteral("security"), security);
    security->define(QStringLiteral("sandboxType"),
                     movie.usesNetwork() ? QStringLiteral("localWithNetwork") : QStringLiteral("localWithFile"));
    for (const char *name : {"allowDomain", "allowInsecureDomain", "loadPolicyFile"})
        m.defineMethod(security, QLatin1String(name),
                       [](Machine &, Object *, Arguments a) { return Value(!a.empty()); });
}

// What a desktop player on Linux reported, and the same facts in serverString's short names.
void installCapabilities(Machine &m, Object *system)
{
    Object *capabilities = m.newObject();
    system->define(QStringLiteral("capabilities"), capabilities);
    struct Fact
    {
        const char *name;
        const char *serverName;
        Value value;
    };
    const Fact facts[] = {
        {"hasAudio", "A", true},
        {"hasStreamingAudio", "SA", true},
        {"hasStreamingVideo", "SV", true},
        {"hasEmbeddedVideo", "EV", true},
        {"hasMP3", "MP3", true},
        {"hasAudioEncoder", "AE", false},
        {"hasVideoEncoder", "VE", false},
        {"hasAccessibility", "ACC", false},
        {"hasPrinting", "PR", true},
        {"hasScreenPlayback", "SP", false},
        {"hasScreenBroadcast", "SB", false},
        {"isDebugger", "DEB", false},
        {"version", "V", QStringLiteral("LNX 8,0,0,0")},
        {"manufacturer", "M", QStringLiteral("Macromedia Linux")},
        {"screenResolutionX", nullptr, 1920},
        {"screenResolutionY", nullptr, 1080},
        {"screenColor", "COL", QStringLiteral("color")},
        {"pixelAspectRatio", "AR", 1},
        {"screenDPI", "DP", 72},
        {"os", "OS", QStringLiteral("Linux")},
        {"language", "L", QStringLiteral("es")},
        {"hasIME", "IME", false},
        {"playerType", "PT", QStringLiteral("StandAlone")},
        {"avHardwareDisable", "AVD", false},
        {"localFileReadDisable", "LFD", false},
        {"windowlessDisable", "WD", true},
        {"hasTLS", "TLS", true},
    };
    QStringList server;
    for (const Fact &fact : facts) {
        capabilities->define(QLatin1String(fact.name), fact.value);
        if (!fact.serverName)
            continue;
        const QString text = fact.value.isBoolean() ? (fact.value.boolean() ? QStringLiteral("t") : QStringLiteral("f"))
                                                    : m.toString(fact.value);
        server << QLatin1String(fact.serverName) + u'=' + QString::fromLatin1(QUrl::toPercentEncoding(text));
    }
    server.insert(server.indexOf(QStringLiteral("COL=color")), QStringLiteral("R=1920x1080"));
    capabilities->define(QStringLiteral("serverString"), server.join(u'&'));
}

// Flash Central's products: none is installed beside this player, so none runs or launches.
void installProduct(Machine &m, Object *system)
{
    Object *prototype = m.newObject();
    avm1::FunctionObject *product = m.newClass(prototype, [](Machine &, Object *self, Arguments a) {
        if (self)
            self->define(QStringLiteral("name"), argument(a, 0),
                         avm1::PropertyFlag::DontEnum | avm1::PropertyFlag::DontDelete | avm1::PropertyFlag::ReadOnly);
        return Value();
    });
    system->define(QStringLiteral("Product"), product);
    for (const char *name : {"isRunning", "isInstalled"})
        m.defineMethod(prototype, QLatin1String(name), [](Machine &, Object *, Arguments) { return Value(false); });
    for (const char *name : {"launch", "download", "installedVersion", "validate"})
        m.defineMethod(prototype, QLatin1String(name), nothing);
}

} // namespace

void installSystem(Machine &m, const Movie &movie)
{
    Object *global = m.global();
    Object *system = m.newObject();
    global->define(QStringLiteral("System"), system, avm1::PropertyFlag::DontEnum);
    installCapabilities(m, system);
    m.defineMethod(system, QStringLiteral("showSettings"), nothing);
    installSecurity(m, system, movie);
    installProduct(m, system);
    // Settings kept for the play; SWF 5 movies do not see exactSettings.
    system->define(QStringLiteral("exactSettings"), true, 0x0080);
    system->define(QStringLiteral("useCodepage"), false);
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
