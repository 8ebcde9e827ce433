/*
 * Defines the Matrix methods on the prototype it is given. The methods that change a matrix share
 * one path: read six members into an `Affine`, apply a plain function, write all six back. clone
 * and toString instead read the raw members, and the two point transforms leave the matrix alone
 * and construct a new point.
 */
#include "playback/builtins.h"
#include "playback/geomvalues.h"

#include <cmath>

// flash.geom.Matrix's methods. Each reads the six members as numbers and writes all six back, as
// Flash 8 does, so a member a script set to a string comes back a number.
namespace playback::geom {

namespace {

using avm1::Arguments;
using avm1::builtins::argument;

// The matrix createBox makes: Flash scales the sine terms by the other axis.
Affine box(double scaleX, double scaleY, double rotation, double tx, double ty)
{
    // With scaleX 2, scaleY 3 and a quarter turn, b is 3 and c is -2. Scaling and then rotating
    // through `concat` would give b 2 and c -3, so this can't be replaced by those two steps when
    // the scales differ.
    return {scaleX * std::cos(rotation),
            scaleY * std::sin(rotation),
            -scaleX * std::sin(rotation),
            scaleY * std::cos(rotation),
            tx,
            ty};
}

// The default depends on the number of arguments, not their value: an undefined passed explicitly
// is converted like any other value.
double numberOr(Machine &machine, Arguments a, size_t index, double otherwise)
{
    return index < a.size() ? machine.toNumber(a[index]) : otherwise;
}

Affine inverted(const Affine &m)
{
    const double determinant = m.a * m.d - m.b * m.c;
    // A matrix that can't be inverted yields the same value that identity writes, which avoids
    // dividing by zero. For a 2, d 4, tx 6, ty 8 the determinant is 8, and the inverse has a 0.5,
    // d 0.25, tx -3 and ty -2.
    if (determinant == 0)
        return {};
    return {m.d / determinant,
            -m.b / determinant,
            -m.c / determinant,
            m.a / determinant,
            (m.c * m.ty - m.d * m.tx) / determinant,
            (m.b * m.tx - m.a * m.ty) / determinant};
}

} // namespace

void defineMatrixMethods(Machine &m, Object *prototype, avm1::FunctionObject *matrix, avm1::FunctionObject *point)
{
    const auto method = [&m, prototype](const char *name, avm1::NativeFunction function) {
        m.defineMethod(prototype, QString::fromLatin1(name), std::move(function));
    };
    // The methods that replace the matrix with a function of it and their arguments.
    const auto change = [&method](const char *name, Affine (*apply)(Machine &, const Affine &, Arguments)) {
        // `apply` is a plain function pointer, so the lambdas handed to `change` can't capture
        // anything. It is copied into the stored function, which therefore doesn't depend on the
        // local helpers after this function returns.
        method(name, [apply](Machine &machine, Object *t, Arguments a) {
            if (t)
                writeMatrix(machine, t, apply(machine, readMatrix(machine, t), a));
            return Value();
        });
    };
    method("toString", [](Machine &machine, Object *t, Arguments) {
        QStringList parts;
        for (const char *name : {"a", "b", "c", "d", "tx", "ty"})
            parts << QString::fromLatin1(name) + u'=' + machine.toString(member(machine, t, name));
        return Value(u'(' + parts.join(QStringLiteral(", ")) + u')');
    });
    method("clone", [matrix](Machine &machine, Object *t, Arguments) {
        std::vector<Value> values;
        for (const char *name : {"a", "b", "c", "d", "tx", "ty"})
            values.push_back(member(machine, t, name));
        return machine.construct(Value(matrix), values);
    });
    change("identity", [](Machine &, const Affine &, Arguments) { return Affine{}; });
    change("invert", [](Machine &, const Affine &current, Arguments) { return inverted(current); });
    change("concat", [](Machine &machine, const Affine &current, Arguments a) {
        Object *other = argument(a, 0).object();
        // Without an object to combine with, the matrix keeps its values, but the write back still
        // turns its members into numbers.
        return other ? concat(current, readMatrix(machine, other)) : current;
    });
    change("translate", [](Machine &machine, const Affine &current, Arguments a) {
        // The move is added after the existing transform, so the matrix's own scale does not
        // affect it.
        Affine moved = current;
        moved.tx += machine.toNumber(argument(a, 0));
        moved.ty += machine.toNumber(argument(a, 1));
        return moved;
    });
    change("scale", [](Machine &machine, const Affine &current, Arguments a) {
        const double sx = machine.toNumber(argument(a, 0));
        const double sy = machine.toNumber(argument(a, 1));
        // The scale is applied after the current matrix and so reaches its translation as well: a
        // tx of 10 scaled by 2 becomes 20.
        return concat(current, {sx, 0, 0, sy, 0, 0});
    });
    change("rotate", [](Machine &machine, const Affine &current, Arguments a) {
        const double angle = machine.toNumber(argument(a, 0));
        return concat(current, {std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), 0, 0});
    });
    change("createBox", [](Machine &machine, const Affine &, Arguments a) {
        return box(machine.toNumber(argument(a, 0)), machine.toNumber(argument(a, 1)), numberOr(machine, a, 2, 0),
                   numberOr(machine, a, 3, 0), numberOr(machine, a, 4, 0));
    });
    // The gradient square is 1638.4 pixels across, centred on the origin.
    change("createGradientBox", [](Machine &machine, const Affine &, Arguments a) {
        const double width = machine.toNumber(argument(a, 0));
        const double height = machine.toNumber(argument(a, 1));
        // A width of 819.2 gives scale 0.5, so the unrotated square spans -409.6 to 409.6; adding
        // half the width moves it to 0 to 819.2, starting at the given tx.
        return box(width / 1638.4, height / 1638.4, numberOr(machine, a, 2, 0), numberOr(machine, a, 3, 0) + width / 2,
                   numberOr(machine, a, 4, 0) + height / 2);
    });
    for (const bool translate : {true, false}) {
        method(translate ? "transformPoint" : "deltaTransformPoint",
               [point, translate](Machine &machine, Object *t, Arguments a) {
                   // The two methods differ in whether the translation is added: with a 2, c 0 and
                   // tx 5, an x of 3 maps to 11 or to 6. An argument that yields no object is
                   // treated as a point of NaNs.
                   const Affine current = readMatrix(machine, t);
                   Object *at = machine.toObject(argument(a, 0));
                   const double x = at ? number(machine, at, "x") : std::nan("");
                   const double y = at ? number(machine, at, "y") : std::nan("");
                   const std::vector<Value> mapped{current.a * x + current.c * y + (translate ? current.tx : 0),
                                                   current.b * x + current.d * y + (translate ? current.ty : 0)};
                   return machine.construct(Value(point), mapped);
               });
    }
}

} // namespace playback::geom
