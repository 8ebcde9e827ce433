/*
 * Gives scripts the MovieClipLoader class. loadClip, unloadClip and getProgress work out their
 * clip with targetClip; the first two then pass the work to the host's clipLoads, and loadClip
 * sends the loader object along.
 */
#include "avm1/machine.h"
#include "playback/builtins.h"
#include "playback/scriptclip.h"
#include "playback/scripthost.h"

namespace playback::builtins {

namespace {

// A clip, its path or a level number, as loadClip, unloadClip and getProgress take their target.
ScriptClip *targetClip(Machine &machine, ScriptHost &host, const Value &target)
{
    // A number is tried first and means a level. Whatever is neither a number nor a clip becomes
    // text and is resolved as a path from the root.
    if (target.isNumber())
        return static_cast<ScriptClip *>(host.level(machine.toInt32(target)));
    if (ScriptClip *clip = ScriptHost::asClip(target.object()))
        return clip;
    return static_cast<ScriptClip *>(machine.resolveTarget(host.root(), machine.toString(target)));
}

} // namespace

// A loader is its own first listener; its events are broadcast to the listeners, as Flash's
// AsBroadcaster sends them.
void installMovieClipLoader(Machine &m, ScriptHost &host)
{
    Object *prototype =
        defineClass(m, QStringLiteral("MovieClipLoader"), [](Machine &machine, Object *self, Arguments) {
            // Each loader gets an array of its own, so listeners added to one do not hear
            // another's events.
            if (self)
                self->define(QStringLiteral("_listeners"), machine.newArray({Value(self)}),
                             avm1::PropertyFlag::DontEnum);
            return Value();
        });
    defineListenerMethods(m, prototype, QString());
    m.defineMethod(prototype, QStringLiteral("loadClip"), [&host](Machine &machine, Object *self, Arguments a) {
        const Value target = argument(a, 1);
        const QString address = machine.toString(argument(a, 0));
        // A level from 0 up is loaded by its number without asking for a clip, so it need not hold
        // one yet.
        if (self && target.isNumber() && machine.toInt32(target) >= 0)
            return Value(host.clipLoads().loadLevel(address, machine.toInt32(target), self));
        ScriptClip *clip = self ? targetClip(machine, host, target) : nullptr;
        if (!clip)
            return Value(false);
        return Value(host.clipLoads().load(address, machine.targetPath(clip), self));
    });
    m.defineMethod(prototype, QStringLiteral("unloadClip"), [&host](Machine &machine, Object *, Arguments a) {
        ScriptClip *clip = targetClip(machine, host, argument(a, 0));
        host.clipLoads().unload(clip);
        // The result says only that a target was found. After the unload the pointer is compared
        // with null and not followed.
        return Value(clip != nullptr);
    });
    m.defineMethod(prototype, QStringLiteral("getProgress"), [&host](Machine &machine, Object *, Arguments a) {
        ScriptClip *clip = targetClip(machine, host, argument(a, 0));
        if (!clip)
            return Value();
        Object *progress = machine.newObject();
        machine.setMember(progress, QStringLiteral("bytesLoaded"), double(clip->bytesLoaded()));
        machine.setMember(progress, QStringLiteral("bytesTotal"), double(clip->bytesTotal()));
        return Value(progress);
    });
}

} // namespace playback::builtins
