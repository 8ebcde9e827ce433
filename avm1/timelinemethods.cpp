/*
 * Adds timeline methods to a prototype object as native functions. A call finds its display object
 * through clipOf, then acts on it or asks it for a count, and yields undefined when there is no
 * clip. The functions keep nothing between calls but the action or play flag captured at
 * installation.
 */
#include "avm1/timelinemethods.h"

#include "avm1/machine.h"

namespace avm1 {

namespace {

// Null both for an object that is no clip and for a ClipObject after detach(), so callers need one
// test. The kind check must come first, as static_cast checks nothing.
Clip *clipOf(Object *self)
{
    if (!self || self->kind() != Object::Kind::Clip)
        return nullptr;
    return static_cast<ClipObject *>(self)->clip();
}

} // namespace

void installTimelineMethods(Machine &machine, Object *movieClipPrototype)
{
    using Action = void (*)(Clip *);
    // clang-format off
    const std::pair<const char *, Action> actions[] = {
        {"play", [](Clip *clip) { clip->play(); }},
        {"stop", [](Clip *clip) { clip->stop(); }},
        {"nextFrame", [](Clip *clip) { clip->nextFrame(); }},
        {"prevFrame", [](Clip *clip) { clip->prevFrame(); }},
    };
    // clang-format on
    for (const auto &[name, action] : actions)
        machine.defineMethod(movieClipPrototype, QLatin1String(name),
                             [action = action](Machine &, Object *self, Arguments) -> Value {
                                 // The lambda holds its own copy of the function pointer, since
                                 // the actions array is gone once installation returns.
                                 if (Clip *clip = clipOf(self))
                                     action(clip);
                                 return {};
                             });
    for (const bool play : {true, false}) {
        // gotoAndPlay(frame) or gotoAndPlay(scene, frame): scenes are one timeline here, so the frame decides.
        machine.defineMethod(movieClipPrototype, play ? QStringLiteral("gotoAndPlay") : QStringLiteral("gotoAndStop"),
                             [play](Machine &m, Object *self, Arguments args) -> Value {
                                 // back() needs a non-empty list; a call without arguments leaves
                                 // the clip where it is.
                                 if (Clip *clip = clipOf(self); clip && !args.empty())
                                     m.gotoFrame(clip, args.back(), play);
                                 return {};
                             });
    }
    machine.defineMethod(movieClipPrototype, QStringLiteral("getBytesLoaded"),
                         [](Machine &, Object *self, Arguments) -> Value {
                             Clip *clip = clipOf(self);
                             // Undefined tells a script there is no clip, which a count of 0 would
                             // not.
                             return clip ? Value(double(clip->bytesLoaded())) : Value();
                         });
    machine.defineMethod(movieClipPrototype, QStringLiteral("getBytesTotal"),
                         [](Machine &, Object *self, Arguments) -> Value {
                             Clip *clip = clipOf(self);
                             return clip ? Value(double(clip->bytesTotal())) : Value();
                         });
}

} // namespace avm1
