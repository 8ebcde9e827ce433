/*
 * Gives scripts the ColorTransform and Transform classes and the transform property of movie
 * clips. installTransform builds both classes; defineColorTransformMembers and
 * defineTransformMembers fill their prototypes with accessors and methods. A ColorTransform holds
 * its own numbers, while a Transform holds just a reference to a clip and goes to that clip's
 * display object on each access. Values cross between script doubles and the SWF's integer records
 * through readColorTransform and toSwf for colours, and through newMatrix and readMatrix for
 * matrices. The objects handed to scripts are copies, so a change reaches the clip once the script
 * assigns the object back.
 */
#include "playback/builtins.h"
#include "playback/geomvalues.h"
#include "playback/scripthost.h"

#include <cmath>

// flash.geom.ColorTransform and flash.geom.Transform, and MovieClip.transform.
namespace playback::geom {

namespace {

// Scales a script number to the record's 16-bit integer: a multiplier of 0.5 with scale 256 gives
// 128. NaN and infinities give 0. The cast keeps just 16 bits, so a multiplier of 128 becomes
// 32768 and is stored as -32768.
qint16 fixed(double value, double scale)
{
    return std::isfinite(value) ? qint16(avm1::toInt32(value * scale)) : qint16(0);
}

} // namespace

// The record counts multipliers in 256ths, so 256 reads as 1.0 and 128 as 0.5; offsets carry over
// unscaled. Channel order is red, green, blue, alpha, and the accessors below index by the same
// order.
void readColorTransform(const swf::ColorTransform &from, ColorTransformObject &to)
{
    const qint16 multipliers[] = {from.redMultiplier, from.greenMultiplier, from.blueMultiplier, from.alphaMultiplier};
    const qint16 offsets[] = {from.redAdd, from.greenAdd, from.blueAdd, from.alphaAdd};
    for (int i = 0; i < 4; ++i) {
        to.multipliers[i] = multipliers[i] / 256.0;
        to.offsets[i] = offsets[i];
    }
}

// The inverse of readColorTransform, except that fractions finer than 1/256 in a multiplier, or
// finer than 1 in an offset, are lost on the way.
swf::ColorTransform toSwf(const ColorTransformObject &from)
{
    swf::ColorTransform to;
    to.redMultiplier = fixed(from.multipliers[0], 256);
    to.greenMultiplier = fixed(from.multipliers[1], 256);
    to.blueMultiplier = fixed(from.multipliers[2], 256);
    to.alphaMultiplier = fixed(from.multipliers[3], 256);
    to.redAdd = fixed(from.offsets[0], 1);
    to.greenAdd = fixed(from.offsets[1], 1);
    to.blueAdd = fixed(from.offsets[2], 1);
    to.alphaAdd = fixed(from.offsets[3], 1);
    return to;
}

} // namespace playback::geom

namespace playback::builtins {

namespace {

using namespace geom;
using avm1::FunctionObject;

// The order must match the channel indexes of ColorTransformObject, since the loops below use a
// position here as the index there.
constexpr const char *channelNames[] = {"red", "green", "blue", "alpha"};

void defineColorTransformMembers(Machine &m, Object *prototype)
{
    // Makes eight properties, redMultiplier to alphaOffset. The lambdas capture channel and offset
    // by value because they run long after these loops have ended.
    for (int channel = 0; channel < 4; ++channel) {
        for (const bool offset : {false, true}) {
            const QString name = QString::fromLatin1(channelNames[channel]) +
                                 (offset ? QStringLiteral("Offset") : QStringLiteral("Multiplier"));
            defineAccessor(
                m, prototype, name,
                [channel, offset](Machine &, Object *t, Arguments) {
                    // Accessors can be reached through any object that inherits the prototype, so
                    // the type is checked on each call: a read on another kind of object gives
                    // undefined and a write does nothing.
                    ColorTransformObject *self = asColorTransform(Value(t));
                    if (!self)
                        return Value();
                    return Value(offset ? self->offsets[channel] : self->multipliers[channel]);
                },
                [channel, offset](Machine &machine, Object *t, Arguments a) {
                    if (ColorTransformObject *self = asColorTransform(Value(t)))
                        (offset ? self->offsets : self->multipliers)[channel] = machine.toNumber(argument(a, 0));
                    return Value();
                });
        }
    }
    defineAccessor(
        m, prototype, QStringLiteral("rgb"),
        [](Machine &, Object *t, Arguments) {
            ColorTransformObject *self = asColorTransform(Value(t));
            if (!self)
                return Value();
            // Packs the three offsets as 0xRRGGBB: 255, 128 and 0 give 0xFF8000, which is
            // 16744448. Multipliers and alpha play no part in the answer.
            return Value(double(avm1::toInt32(self->offsets[0]) << 16 | avm1::toInt32(self->offsets[1]) << 8 |
                                avm1::toInt32(self->offsets[2])));
        },
        [](Machine &machine, Object *t, Arguments a) {
            ColorTransformObject *self = asColorTransform(Value(t));
            if (!self)
                return Value();
            // Going through a 32-bit integer lets the channels be cut out by shifts: for 0x336699
            // the shifts 16, 8 and 0 give 51, 102 and 153.
            const quint32 rgb = quint32(machine.toInt32(argument(a, 0)));
            for (int channel = 0; channel < 3; ++channel) {
                // With the multiplier at zero nothing of the source colour remains and the offset
                // alone decides the channel. The loop stops before alpha, so transparency is kept.
                self->multipliers[channel] = 0;
                self->offsets[channel] = (rgb >> (16 - 8 * channel)) & 0xFF;
            }
            return Value();
        });
    m.defineMethod(prototype, QStringLiteral("toString"), [](Machine &machine, Object *t, Arguments) {
        QStringList parts;
        // All four multipliers come first, then the four offsets. Values are read by name through
        // getMember, not from the arrays, so a property that a script has put over an accessor
        // shows in the text.
        for (const char *suffix : {"Multiplier", "Offset"}) {
            for (const char *channel : channelNames) {
                const QString name = QString::fromLatin1(channel) + QString::fromLatin1(suffix);
                parts << name + u'=' + machine.toString(machine.getMember(Value(t), name));
            }
        }
        return Value(u'(' + parts.join(QStringLiteral(", ")) + u')');
    });
    m.defineMethod(prototype, QStringLiteral("concat"), [](Machine &, Object *t, Arguments a) {
        ColorTransformObject *self = asColorTransform(Value(t));
        const ColorTransformObject *second = asColorTransform(argument(a, 0));
        if (!self || !second)
            return Value();
        // The result applies the second transform first and this one after it. The offset has to
        // be updated before the multiplier because it needs the old one: with 0.5 and 10 here and
        // 0.5 and 20 in the second, the offset becomes 10 + 0.5 * 20 = 20 and the multiplier 0.25.
        for (int channel = 0; channel < 4; ++channel) {
            self->offsets[channel] += self->multipliers[channel] * second->offsets[channel];
            self->multipliers[channel] *= second->multipliers[channel];
        }
        return Value();
    });
}

// A Transform keeps the clip it was made for; it reads and writes that clip while the clip lives.
class TransformObject final : public Object
{
public:
    explicit TransformObject(Object *prototype) : Object(prototype) {}
    Object *clip = nullptr;
    ScriptClip *target() const { return ScriptHost::asClip(clip); }
    // The clip is a plain pointer the base class knows nothing of, so it has to be reported here
    // along with the base's own references.
    void visitReferences(const std::function<void(Object *)> &visit) const override
    {
        Object::visitReferences(visit);
        visit(clip);
    }
};

// Gives null for a null pointer as well as for an object of another class, so callers need one
// check for both.
TransformObject *asTransform(Object *object) { return dynamic_cast<TransformObject *>(object); }

// Builds the object through the script class, so the values must stand in the order its
// constructor takes them: a, b, c, d, tx, ty.
Value newMatrix(Machine &machine, FunctionObject *matrix, const Affine &value)
{
    const std::vector<Value> values{value.a, value.b, value.c, value.d, value.tx, value.ty};
    return machine.construct(Value(matrix), values);
}

// Qt's m11, m12, m21 and m22 are a, b, c and d. Only the translation has a unit, twips, and is
// divided by 20 to give pixels: a dx of 400 becomes 20.
Affine fromQt(const QTransform &transform)
{
    return {transform.m11(), transform.m12(),     transform.m21(),
            transform.m22(), transform.dx() / 20, transform.dy() / 20};
}

// Each getter that builds an object keeps its own copy of geom, taken when this runs. The matrix,
// rectangle and colorTransform classes must therefore be in place before the call; one set later
// would not be seen.
void defineTransformMembers(Machine &m, Object *prototype, const GeomClasses &geom)
{
    // The clip's own matrix and colours, read and written; the concatenated ones and the bounds only read.
    const auto clipOf = [](Object *t) -> ScriptClip * {
        TransformObject *self = asTransform(t);
        return self ? self->target() : nullptr;
    };
    defineAccessor(
        m, prototype, QStringLiteral("matrix"),
        [clipOf, geom](Machine &machine, Object *t, Arguments) {
            ScriptClip *clip = clipOf(t);
            // The script gets a fresh Matrix with the current numbers. Changing its tx moves
            // nothing until the matrix is assigned back through the setter.
            return clip && clip->object() ? newMatrix(machine, geom.matrix, fromSwf(clip->object()->matrix)) : Value();
        },
        [clipOf](Machine &machine, Object *t, Arguments a) {
            ScriptClip *clip = clipOf(t);
            // A value that is no object, or a clip without a display object, leaves everything as
            // it was.
            if (Object *matrix = argument(a, 0).object(); clip && clip->object() && matrix) {
                clip->object()->matrix = toSwf(readMatrix(machine, matrix));
                clip->object()->movedByScript = true;
            }
            return Value();
        });
    defineAccessor(
        m, prototype, QStringLiteral("colorTransform"),
        [clipOf, geom](Machine &machine, Object *t, Arguments) {
            ScriptClip *clip = clipOf(t);
            if (!clip || !clip->object())
                return Value();
            // Constructed without arguments, then overwritten with the clip's values, which spares
            // a round trip of eight script numbers.
            ColorTransformObject *made = asColorTransform(machine.construct(Value(geom.colorTransform), {}));
            if (made)
                readColorTransform(clip->object()->colorTransform, *made);
            return Value(made);
        },
        [clipOf](Machine &, Object *t, Arguments a) {
            ScriptClip *clip = clipOf(t);
            // Only a real ColorTransform is taken here, unlike the matrix setter, which reads from
            // whatever object it is given.
            if (const ColorTransformObject *colors = asColorTransform(argument(a, 0)); clip && clip->object() && colors)
                clip->object()->colorTransform = toSwf(*colors);
            return Value();
        });
    // The clip's colours, then each parent's over them up to the root.
    defineAccessor(m, prototype, QStringLiteral("concatenatedColorTransform"),
                   [clipOf, geom](Machine &machine, Object *t, Arguments) {
                       ScriptClip *clip = clipOf(t);
                       ColorTransformObject *made =
                           clip ? asColorTransform(machine.construct(Value(geom.colorTransform), {})) : nullptr;
                       if (!made)
                           return Value();
                       // Starts at the clip itself, on top of the freshly constructed transform,
                       // which has to be neutral (multipliers 1, offsets 0) for the sum to be
                       // right. A clip with 0.5 and 10 in a parent with 0.5 and 20 ends with the
                       // offset 10 * 0.5 + 20 = 25 and the multiplier 0.25.
                       for (const ScriptClip *up = clip; up; up = up->parentClip()) {
                           // A clip without a display object adds no colours, but the walk goes on
                           // to its parents.
                           if (!up->object())
                               continue;
                           // A scratch holder on the stack that no script sees, so it needs no
                           // prototype.
                           ColorTransformObject outer(nullptr);
                           readColorTransform(up->object()->colorTransform, outer);
                           for (int channel = 0; channel < 4; ++channel) {
                               made->offsets[channel] =
                                   made->offsets[channel] * outer.multipliers[channel] + outer.offsets[channel];
                               made->multipliers[channel] *= outer.multipliers[channel];
                           }
                       }
                       return Value(made);
                   });
    defineAccessor(m, prototype, QStringLiteral("concatenatedMatrix"),
                   [clipOf, geom](Machine &machine, Object *t, Arguments) {
                       ScriptClip *clip = clipOf(t);
                       return clip ? newMatrix(machine, geom.matrix, fromQt(clip->toStage())) : Value();
                   });
    defineAccessor(m, prototype, QStringLiteral("pixelBounds"), [clipOf, geom](Machine &machine, Object *t, Arguments) {
        ScriptClip *clip = clipOf(t);
        if (!clip)
            return Value();
        // mapRect gives the upright box around the mapped corners, so a rotated clip reports a box
        // larger than itself.
        const QRectF bounds = clip->toStage().mapRect(clip->localBounds());
        // The edges are rounded outwards to whole pixels and the size is taken from the rounded
        // edges. Edges at 30 and 110 twips are 1.5 and 5.5 pixels, which gives x 1 and width 6 - 1
        // = 5; rounding the plain width of 4 would cut off the right side.
        const std::vector<Value> box{std::floor(bounds.left() / 20), std::floor(bounds.top() / 20),
                                     std::ceil(bounds.right() / 20) - std::floor(bounds.left() / 20),
                                     std::ceil(bounds.bottom() / 20) - std::floor(bounds.top() / 20)};
        return machine.construct(Value(geom.rectangle), box);
    });
}

} // namespace

// The caller must have set the matrix and rectangle classes in geom already. This function adds
// colorTransform to geom and only then defines the Transform members, which copy geom.
void installTransform(Machine &m, Object *movieClipPrototype, GeomClasses &geom)
{
    Object *package = flashPackage(m, QStringLiteral("geom"));
    Object *colorPrototype = m.newObject();
    const auto makeColors = [colorPrototype](Machine &machine, Object *, Arguments a) -> Value {
        auto *made = machine.newDerived<ColorTransformObject>(colorPrototype);
        // All eight arguments or none: with fewer, the object keeps its initial values. The
        // multipliers come first, so the red multiplier is argument 0 and the red offset argument
        // 4.
        if (a.size() >= 8) {
            for (int i = 0; i < 4; ++i) {
                made->multipliers[i] = machine.toNumber(a[size_t(i)]);
                made->offsets[i] = machine.toNumber(a[size_t(i + 4)]);
            }
        }
        return Value(made);
    };
    geom.colorTransform = m.newClass(colorPrototype, makeColors, makeColors);
    package->define(QStringLiteral("ColorTransform"), geom.colorTransform, avm1::PropertyFlag::DontEnum);
    defineColorTransformMembers(m, colorPrototype);

    Object *transformPrototype = m.newObject();
    const auto makeTransform = [transformPrototype](Machine &machine, Object *, Arguments a) -> Value {
        auto *made = machine.newDerived<TransformObject>(transformPrototype);
        // An argument that is not a clip still yields a Transform, but one whose clip stays null.
        if (ScriptHost::asClip(argument(a, 0).object()))
            made->clip = argument(a, 0).object();
        return Value(made);
    };
    FunctionObject *transform = m.newClass(transformPrototype, makeTransform, makeTransform);
    package->define(QStringLiteral("Transform"), transform, avm1::PropertyFlag::DontEnum);
    defineTransformMembers(m, transformPrototype, geom);

    defineAccessor(
        m, movieClipPrototype, QStringLiteral("transform"),
        [transform](Machine &machine, Object *t, Arguments) {
            // Each read constructs a new Transform, so two reads of the same clip's property are
            // different objects that refer to one clip.
            const Value arguments[] = {Value(t)};
            return machine.construct(Value(transform), arguments);
        },
        [](Machine &, Object *t, Arguments a) {
            const TransformObject *from = asTransform(argument(a, 0).object());
            ScriptClip *clip = ScriptHost::asClip(t);
            const ScriptClip *source = from ? from->target() : nullptr;
            // Both clips need a display object. The values are copied once from the source's clip
            // as it is now; later changes to that clip do not follow.
            if (clip && clip->object() && source && source->object()) {
                clip->object()->matrix = source->object()->matrix;
                clip->object()->colorTransform = source->object()->colorTransform;
                clip->object()->movedByScript = true;
            }
            return Value();
        });
}

} // namespace playback::builtins
