#include "avm1/machine.h"
#include "playback/builtins.h"
#include "playback/movie.h"
#include "playback/scripthost.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace playback::builtins {

// attachSound takes an exported DefineSound; start and stop go to the mixer with the next frame. A
// Sound without a target sets the volume of all output, one with a target that of the sounds it starts.
void installSound(Machine &m, ScriptHost &host)
{
    Object *soundPrototype = defineClass(m, QStringLiteral("Sound"), [](Machine &, Object *t, Arguments a) {
        if (t) {
            t->define(QStringLiteral("_volume"), 100, avm1::PropertyFlag::DontEnum);
            t->define(QStringLiteral("_target"), argument(a, 0), avm1::PropertyFlag::DontEnum);
        }
        return Value();
    });
    const auto exportedSound = [&host](Machine &machine, const Value &name) -> std::optional<quint16> {
        const auto id = ScriptHost::exportedCharacter(machine.toString(name), host.movie());
        if (id && host.movie().sounds().contains(*id))
            return id;
        return std::nullopt;
    };
    const auto volumeOf = [](Machine &machine, Object *t) {
        const Value volume = machine.getMember(t, QStringLiteral("_volume"));
        return volume.isUndefined() ? 100 : machine.toInt32(volume);
    };
    m.defineMethod(soundPrototype, QStringLiteral("attachSound"),
                   [exportedSound](Machine &machine, Object *t, Arguments a) {
                       if (const auto id = t ? exportedSound(machine, argument(a, 0)) : std::nullopt)
                           t->define(QStringLiteral("_sound"), int(*id), avm1::PropertyFlag::DontEnum);
                       return Value();
                   });
    m.defineMethod(soundPrototype, QStringLiteral("start"),
                   [&host, volumeOf](Machine &machine, Object *t, Arguments a) {
                       const Value sound = t ? machine.getMember(t, QStringLiteral("_sound")) : Value();
                       if (sound.isUndefined())
                           return Value();
                       SoundStart start{quint16(machine.toInt32(sound)), {}};
                       const double offset = machine.toNumber(argument(a, 0));
                       if (std::isfinite(offset) && offset > 0)
                           start.info.inPoint = quint32(std::min(offset * SoundMixer::outputRate, 4e9));
                       const double loops = machine.toNumber(argument(a, 1));
                       if (std::isfinite(loops) && loops > 1)
                           start.info.loopCount = quint16(std::min(loops, 65535.0));
                       host.requestSound({SoundRequest::Kind::Start, start, volumeOf(machine, t)});
                       return Value();
                   });
    m.defineMethod(soundPrototype, QStringLiteral("stop"),
                   [&host, exportedSound](Machine &machine, Object *, Arguments a) {
                       if (a.empty()) {
                           host.requestSound({SoundRequest::Kind::StopAll, {}, 100});
                       } else if (const auto id = exportedSound(machine, argument(a, 0))) {
                           SoundStart stop{*id, {}};
                           stop.info.syncStop = true;
                           host.requestSound({SoundRequest::Kind::Start, stop});
                       }
                       return Value();
                   });
    m.defineMethod(soundPrototype, QStringLiteral("setVolume"), [&host](Machine &machine, Object *t, Arguments a) {
        if (!t)
            return Value();
        const int volume = std::clamp(machine.toInt32(argument(a, 0)), 0, 100);
        t->define(QStringLiteral("_volume"), volume, avm1::PropertyFlag::DontEnum);
        if (machine.getMember(t, QStringLiteral("_target")).isUndefined())
            host.requestSound({SoundRequest::Kind::SetVolume, {}, volume});
        return Value();
    });
    m.defineMethod(soundPrototype, QStringLiteral("getVolume"), [volumeOf](Machine &machine, Object *t, Arguments) {
        return t ? Value(volumeOf(machine, t)) : Value(100);
    });
    for (const char *name : {"setPan", "setTransform", "loadSound"})
        m.defineMethod(soundPrototype, QString::fromLatin1(name),
                       [](Machine &, Object *, Arguments) { return Value(); });
    m.defineMethod(soundPrototype, QStringLiteral("getPan"), [](Machine &, Object *, Arguments) { return Value(0); });
    for (const char *name : {"getDuration", "getPosition", "getBytesLoaded", "getBytesTotal"})
        m.defineMethod(soundPrototype, QString::fromLatin1(name),
                       [](Machine &, Object *, Arguments) { return Value(0); });
}

} // namespace playback::builtins
