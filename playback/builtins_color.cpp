/*
 * Lets script tint a clip through a small object that remembers its target and edits the colour
 * transform held by the clip's display object. The constructor only stores the target. Each method
 * finds the clip afresh and then reads or writes that one shared transform, so two such objects
 * aimed at the same clip see each other's changes. When no clip, or no display object behind it,
 * is found, the methods return undefined and change nothing.
 */
#include "avm1/machine.h"
#include "playback/builtins.h"
#include "playback/scripthost.h"

namespace playback::builtins {

// A colour transform on the target clip.
void installColor(Machine &m, ScriptHost &host)
{
    Object *colorPrototype = defineClass(m, QStringLiteral("Color"), [](Machine &, Object *t, Arguments a) {
        // The target is kept as given, either a clip or a path, and is not resolved here.
        if (t)
            t->define(QStringLiteral("target"), argument(a, 0), avm1::PropertyFlag::DontEnum);
        return Value();
    });
    // Tries the stored value as a clip first, then as a path resolved from the root, so a path
    // finds whichever clip is there at the time of the call. The host is captured by reference and
    // must outlive these methods.
    const auto colorTarget = [&host](Machine &machine, Object *t) -> ScriptClip * {
        if (!t)
            return nullptr;
        const Value target = machine.getMember(t, QStringLiteral("target"));
        if (ScriptClip *clip = ScriptHost::asClip(target.object()))
            return clip;
        return static_cast<ScriptClip *>(machine.resolveTarget(host.root(), machine.toString(target)));
    };
    m.defineMethod(colorPrototype, QStringLiteral("setRGB"), [colorTarget](Machine &machine, Object *t, Arguments a) {
        ScriptClip *clip = colorTarget(machine, t);
        if (!clip || !clip->object())
            return Value();
        const quint32 rgb = quint32(machine.toInt32(argument(a, 0)));
        swf::ColorTransform &c = clip->object()->colorTransform;
        // Zero multipliers drop the clip's own colours, leaving the added ones: 0xFF8000 gives
        // adds of 255, 128 and 0. Both alpha fields keep their values, so a faded clip stays
        // faded.
        c.redMultiplier = c.greenMultiplier = c.blueMultiplier = 0;
        c.redAdd = qint16((rgb >> 16) & 0xFF);
        c.greenAdd = qint16((rgb >> 8) & 0xFF);
        c.blueAdd = qint16(rgb & 0xFF);
        return Value();
    });
    m.defineMethod(colorPrototype, QStringLiteral("getRGB"), [colorTarget](Machine &machine, Object *t, Arguments) {
        ScriptClip *clip = colorTarget(machine, t);
        if (!clip || !clip->object())
            return Value();
        const swf::ColorTransform &c = clip->object()->colorTransform;
        // Only the adds are read, so multipliers set through setTransform do not show. The masks
        // keep a negative add from spilling into the other channels: -1 counts as 255.
        return Value(double((c.redAdd & 0xFF) << 16 | (c.greenAdd & 0xFF) << 8 | (c.blueAdd & 0xFF)));
    });
    m.defineMethod(colorPrototype, QStringLiteral("setTransform"),
                   [colorTarget](Machine &machine, Object *t, Arguments a) {
                       ScriptClip *clip = colorTarget(machine, t);
                       Object *transform = argument(a, 0).object();
                       if (!clip || !clip->object() || !transform)
                           return Value();
                       swf::ColorTransform &c = clip->object()->colorTransform;
                       // A property the script leaves out keeps its current value, so passing only
                       // ra changes red alone.
                       const auto field = [&](const char *name, qint16 &out, double scale) {
                           const Value value = machine.getMember(transform, QString::fromLatin1(name));
                           // Flash keeps 16 bits of each, wrapping what does not fit.
                           if (!value.isUndefined())
                               out = qint16(avm1::toInt32(machine.toNumber(value) * scale));
                       };
                       // Multipliers are percentages to script and 256ths in the transform: 50
                       // becomes 128, and 100 becomes 256.
                       field("ra", c.redMultiplier, 2.56);
                       field("ga", c.greenMultiplier, 2.56);
                       field("ba", c.blueMultiplier, 2.56);
                       field("aa", c.alphaMultiplier, 2.56);
                       field("rb", c.redAdd, 1);
                       field("gb", c.greenAdd, 1);
                       field("bb", c.blueAdd, 1);
                       field("ab", c.alphaAdd, 1);
                       return Value();
                   });
    m.defineMethod(colorPrototype, QStringLiteral("getTransform"),
                   [colorTarget](Machine &machine, Object *t, Arguments) {
                       ScriptClip *clip = colorTarget(machine, t);
                       if (!clip || !clip->object())
                           return Value();
                       Object *result = machine.newObject();
                       const swf::ColorTransform c = clip->object()->colorTransform;
                       // The inverse of setTransform's scaling. Fractions cut off there do not
                       // come back: 33 is stored as 84 and reads as 32.8125.
                       machine.setMember(result, QStringLiteral("ra"), c.redMultiplier / 2.56);
                       machine.setMember(result, QStringLiteral("ga"), c.greenMultiplier / 2.56);
                       machine.setMember(result, QStringLiteral("ba"), c.blueMultiplier / 2.56);
                       machine.setMember(result, QStringLiteral("aa"), c.alphaMultiplier / 2.56);
                       machine.setMember(result, QStringLiteral("rb"), double(c.redAdd));
                       machine.setMember(result, QStringLiteral("gb"), double(c.greenAdd));
                       machine.setMember(result, QStringLiteral("bb"), double(c.blueAdd));
                       machine.setMember(result, QStringLiteral("ab"), double(c.alphaAdd));
                       return Value(result);
                   });
}

} // namespace playback::builtins
