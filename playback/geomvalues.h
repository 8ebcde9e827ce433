#pragma once

#include "avm1/machine.h"
#include "swf/basictypes.h"

#include <QString>

// Reading and writing the plain members flash.geom objects keep (x, y, width, a, tx...), as every
// method of theirs reads them: through the member lookup, so getters and subclasses take part.
namespace playback::geom {

using avm1::Machine;
using avm1::Object;
using avm1::Value;

inline Value member(Machine &machine, Object *object, const char *name)
{
    return machine.getMember(Value(object), QString::fromLatin1(name));
}
inline double number(Machine &machine, Object *object, const char *name)
{
    return machine.toNumber(member(machine, object, name));
}
inline void set(Machine &machine, Object *object, const char *name, const Value &value)
{
    machine.setMember(object, QString::fromLatin1(name), value);
}

struct Affine
{
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0; // tx and ty in pixels
};

Affine readMatrix(Machine &machine, Object *object);
void writeMatrix(Machine &machine, Object *object, const Affine &matrix);
// A display object's matrix, in twips, as scripts see it in pixels.
Affine fromSwf(const swf::Matrix &matrix);
swf::Matrix toSwf(const Affine &matrix);
// this, then other: the matrix that applies `first` and then `then`.
Affine concat(const Affine &first, const Affine &then);

// A flash.geom.ColorTransform: its eight numbers live in the object and are reached through
// accessors of the prototype, as in Flash.
class ColorTransformObject final : public Object
{
public:
    explicit ColorTransformObject(Object *prototype) : Object(prototype) {}
    // Multipliers as fractions, offsets in colour levels; red, green, blue, alpha.
    double multipliers[4] = {1, 1, 1, 1};
    double offsets[4] = {0, 0, 0, 0};
};
inline ColorTransformObject *asColorTransform(const Value &value)
{
    return dynamic_cast<ColorTransformObject *>(value.object());
}
// A display object's colour transform, 8.8 fixed point, and back (Flash keeps 16 bits of each).
void readColorTransform(const swf::ColorTransform &from, ColorTransformObject &to);
swf::ColorTransform toSwf(const ColorTransformObject &from);

// Matrix.prototype's methods; new points and matrices come from those constructors.
void defineMatrixMethods(Machine &machine, Object *prototype, avm1::FunctionObject *matrix,
                         avm1::FunctionObject *point);

} // namespace playback::geom
