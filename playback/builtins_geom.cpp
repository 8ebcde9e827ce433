/*
 * Puts Point, Rectangle and Matrix constructors under the flash.geom package and converts affine
 * matrices between script objects, `Affine` and the SWF form. State lives in ordinary members of
 * the script objects: a method reads them afresh, computes in C++ doubles, then writes members
 * back or builds a new object through the native constructor. Reads come in two kinds, `number`
 * for arithmetic and `member` where the raw value should survive, as in clone, equals and
 * toString. `installGeom` ties it together and must create Point first, because the Rectangle
 * accessors and the Matrix methods capture its constructor.
 */
#include "playback/builtins.h"
#include "playback/geomvalues.h"

#include <cmath>

// flash.geom.Point, Rectangle and Matrix: plain members a script may set to anything; each method
// reads them back as numbers the way Flash 8 does.
namespace playback::geom {

// The order of the braces is the field order of `Affine` and also the order in which the members
// are read, since a braced list is evaluated left to right.
Affine readMatrix(Machine &machine, Object *object)
{
    return {number(machine, object, "a"), number(machine, object, "b"),  number(machine, object, "c"),
            number(machine, object, "d"), number(machine, object, "tx"), number(machine, object, "ty")};
}

void writeMatrix(Machine &machine, Object *object, const Affine &matrix)
{
    set(machine, object, "a", matrix.a);
    set(machine, object, "b", matrix.b);
    set(machine, object, "c", matrix.c);
    set(machine, object, "d", matrix.d);
    set(machine, object, "tx", matrix.tx);
    set(machine, object, "ty", matrix.ty);
}

// The two skew terms become b and c in that order. Translations are stored in twips, 20 to the
// pixel, so a translateX of 50 becomes a tx of 2.5.
Affine fromSwf(const swf::Matrix &matrix)
{
    return {matrix.scaleX, matrix.rotateSkew0,       matrix.rotateSkew1,
            matrix.scaleY, matrix.translateX / 20.0, matrix.translateY / 20.0};
}

swf::Matrix toSwf(const Affine &matrix)
{
    // The clamp has to come before the cast, because converting a double outside the range of
    // qint32 is undefined behaviour. A tx of 2.53 pixels gives 50.6 and rounds to 51 twips; NaN
    // and the infinities become 0.
    const auto twips = [](double pixels) {
        return std::isfinite(pixels) ? qint32(std::clamp(std::round(pixels * 20), -2147483648.0, 2147483647.0)) : 0;
    };
    // The scale and skew terms stay doubles and need no clamp, but a NaN or infinity a script
    // stored in them is replaced by 0.
    const auto finite = [](double value) { return std::isfinite(value) ? value : 0.0; };
    return {finite(matrix.a), finite(matrix.b), finite(matrix.c), finite(matrix.d), twips(matrix.tx), twips(matrix.ty)};
}

// The result applies `m` first and `n` second, so the arguments can't be swapped. With `m` moving
// by tx 10 and `n` scaling by 2, tx becomes 10 * 2 + 0 = 20; the other way round it would stay 10.
Affine concat(const Affine &m, const Affine &n)
{
    return {m.a * n.a + m.b * n.c, m.a * n.b + m.b * n.d,          m.c * n.a + m.d * n.c,
            m.c * n.b + m.d * n.d, m.tx * n.a + m.ty * n.c + n.tx, m.tx * n.b + m.ty * n.d + n.ty};
}

} // namespace playback::geom

namespace playback::builtins {

namespace {

using namespace geom;
using avm1::FunctionObject;

// A native class of flash.geom whose constructor sets the members it is given.
FunctionObject *geomClass(Machine &machine, Object *package, const QString &name, avm1::NativeFunction constructor)
{
    Object *prototype = machine.newObject();
    // Only the constructor is returned; `installGeom` gets the prototype back through the
    // constructor's "prototype" member. DontEnum keeps the class out of a for..in over the
    // package.
    FunctionObject *constructorObject = machine.newClass(prototype, std::move(constructor));
    package->define(name, constructorObject, avm1::PropertyFlag::DontEnum);
    return constructorObject;
}

// Sets the named members from the arguments; with none at all, to `empty`.
void assignMembers(Machine &machine, Object *self, Arguments a, std::initializer_list<const char *> names,
                   std::initializer_list<double> empty)
{
    if (!self)
        return;
    // `names` and `empty` are walked in step, so `empty` needs at least as many entries as
    // `names`. The fallback is chosen for the whole list and not per member: new Point(5) takes y
    // from argument(a, 1), not from the 0 in `empty`. Arguments are stored without conversion to
    // numbers.
    size_t i = 0;
    auto fallback = empty.begin();
    for (const char *name : names) {
        set(machine, self, name, a.empty() ? Value(*fallback) : argument(a, i));
        ++i;
        ++fallback;
    }
}

// Label and member name are separate because Rectangle prints w and h for width and height. The
// members are read raw, so an x set to the string "abc" prints as x=abc and not as NaN. A point at
// 1, 2 gives (x=1, y=2).
QString describe(Machine &machine, Object *self, std::initializer_list<std::pair<const char *, const char *>> fields)
{
    QStringList parts;
    for (const auto &[label, name] : fields)
        parts << QString::fromLatin1(label) + u'=' + machine.toString(member(machine, self, name));
    return u'(' + parts.join(QStringLiteral(", ")) + u')';
}

// The values pass unconverted through the class's own constructor and `assignMembers`, which is
// what lets a clone keep members that are not numbers.
Value construct(Machine &machine, FunctionObject *constructor, std::initializer_list<Value> arguments)
{
    const std::vector<Value> values(arguments);
    return machine.construct(Value(constructor), values);
}

// Instance methods go on `prototype` and the static ones on `constructor`. `point` is captured as
// a pointer, so results still come from the native class after a script puts something else in
// flash.geom.Point.
void definePoint(Machine &m, Object *prototype, Object *constructor, FunctionObject *point)
{
    const auto make = [point](Machine &machine, double x, double y) { return construct(machine, point, {x, y}); };
    const auto xy = [](Machine &machine, const Value &value) {
        Object *object = machine.toObject(value);
        return std::pair(number(machine, object, "x"), number(machine, object, "y"));
    };
    m.defineMethod(prototype, QStringLiteral("toString"), [](Machine &machine, Object *t, Arguments) {
        return Value(describe(machine, t, {{"x", "x"}, {"y", "y"}}));
    });
    // The members are copied raw, so a coordinate holding a string is still a string in the clone.
    m.defineMethod(prototype, QStringLiteral("clone"), [point](Machine &machine, Object *t, Arguments) {
        return construct(machine, point, {member(machine, t, "x"), member(machine, t, "y")});
    });
    // The comparison is strict and on raw members, so an x of 1 does not equal an x of "1". The
    // other object's class is not checked, unlike in Rectangle's equals: matching x and y are
    // enough.
    m.defineMethod(prototype, QStringLiteral("equals"), [](Machine &machine, Object *t, Arguments a) {
        Object *other = a.empty() ? nullptr : machine.toObject(a[0]);
        if (!other)
            return Value(false);
        return Value(machine.strictEquals(member(machine, t, "x"), member(machine, other, "x")) &&
                     machine.strictEquals(member(machine, t, "y"), member(machine, other, "y")));
    });
    // One body serves both methods, with `sign` turning the addition into a subtraction: (5, 7)
    // subtract (2, 3) gives (5 - 2, 7 - 3) = (3, 4). The receiver is left unchanged.
    for (const int sign : {1, -1}) {
        m.defineMethod(prototype, sign > 0 ? QStringLiteral("add") : QStringLiteral("subtract"),
                       [make, xy, sign](Machine &machine, Object *t, Arguments a) {
                           const auto [x, y] = xy(machine, Value(t));
                           const auto [ox, oy] = xy(machine, argument(a, 0));
                           return make(machine, x + sign * ox, y + sign * oy);
                       });
    }
    // The length is worked out from x and y at each read, so there is no stored copy to keep up to
    // date when they change.
    defineAccessor(m, prototype, QStringLiteral("length"), [xy](Machine &machine, Object *t, Arguments) {
        const auto [x, y] = xy(machine, Value(t));
        return Value(std::sqrt(x * x + y * y));
    });
    m.defineMethod(prototype, QStringLiteral("normalize"), [xy](Machine &machine, Object *t, Arguments a) {
        // The length is read as a script member and not computed here, so a "length" that a script
        // has put on the object decides the scale.
        const double length = number(machine, t, "length");
        // A NaN or infinite length leaves the point as it was.
        if (!std::isfinite(length))
            return Value();
        const auto [x, y] = xy(machine, Value(t));
        const double wanted = machine.toNumber(argument(a, 0));
        // For (3, 4) and a wanted length of 10 the scale is 10 / 5 = 2, giving (6, 8). The case
        // for zero keeps (0, 0) where it is: 10 / 0 would be infinity, and infinity times 0 is
        // NaN.
        const double scale = length == 0 ? wanted : wanted / length;
        set(machine, t, "x", x * scale);
        set(machine, t, "y", y * scale);
        return Value();
    });
    m.defineMethod(prototype, QStringLiteral("offset"), [xy](Machine &machine, Object *t, Arguments a) {
        const auto [x, y] = xy(machine, Value(t));
        set(machine, t, "x", x + machine.toNumber(argument(a, 0)));
        set(machine, t, "y", y + machine.toNumber(argument(a, 1)));
        return Value();
    });
    // The work goes through the first point's own "subtract" and the result's "length", both
    // looked up as script members, so replacements made by a script take effect. The size check
    // must come first, as a[0] and the one-element subspan need two arguments.
    m.defineMethod(constructor, QStringLiteral("distance"), [](Machine &machine, Object *, Arguments a) {
        if (a.size() < 2)
            return Value(std::nan(""));
        const Value delta =
            machine.callValue(machine.getMember(a[0], QStringLiteral("subtract")), a[0], a.subspan(1, 1));
        return machine.getMember(delta, QStringLiteral("length"));
    });
    // The length comes first and the angle, in radians, second: polar(2, 0) is (2, 0).
    m.defineMethod(constructor, QStringLiteral("polar"), [make](Machine &machine, Object *, Arguments a) {
        const double length = machine.toNumber(argument(a, 0));
        const double angle = machine.toNumber(argument(a, 1));
        return make(machine, length * std::cos(angle), length * std::sin(angle));
    });
    // `f` is the weight of the first point, so 1 gives the first and 0 the second. Between (0, 0)
    // and (10, 20), 0.25 gives 10 - 10 * 0.25 = 7.5 and 20 - 20 * 0.25 = 15. Fewer than three
    // arguments give a point of NaNs.
    m.defineMethod(constructor, QStringLiteral("interpolate"), [make, xy](Machine &machine, Object *, Arguments a) {
        if (a.size() < 3)
            return make(machine, std::nan(""), std::nan(""));
        const auto [ax, ay] = xy(machine, a[0]);
        const auto [bx, by] = xy(machine, a[1]);
        const double f = machine.toNumber(a[2]);
        return make(machine, bx - (bx - ax) * f, by - (by - ay) * f);
    });
}

// A snapshot of a rectangle as numbers. Nothing normalizes it: width and height can be negative or
// NaN, and the far edges follow from them.
struct Box
{
    double x = 0, y = 0, width = 0, height = 0;
    double right() const { return x + width; }
    double bottom() const { return y + height; }
};

// Callers that change the rectangle take this copy before their first write, so that later lines
// still compute from the old edges.
Box readBox(Machine &machine, Object *object)
{
    return {number(machine, object, "x"), number(machine, object, "y"), number(machine, object, "width"),
            number(machine, object, "height")};
}

// All seven names defined here are accessors over x, y, width and height. No edge or corner has
// storage of its own, so assigning one rewrites some of those four members.
void defineRectangleEdges(Machine &m, Object *prototype, FunctionObject *point)
{
    struct Edge
    {
        const char *name;
        const char *position; // the member the edge moves
        const char *extent;   // the member that keeps the opposite edge in place, or none
        bool far;             // right and bottom: the position plus the extent
    };
    static constexpr Edge edges[] = {
        {"left", "x", "width", false},
        {"top", "y", "height", false},
        {"right", "x", "width", true},
        {"bottom", "y", "height", true},
    };
    // Each accessor copies its `Edge`, whose pointers refer to string literals, so the functions
    // can be called long after this loop ends.
    for (const Edge &edge : edges) {
        defineAccessor(
            m, prototype, QString::fromLatin1(edge.name),
            [edge](Machine &machine, Object *t, Arguments) {
                // Left and top hand back the raw member, whatever its type; right and bottom are
                // sums and so come back as numbers.
                if (!edge.far)
                    return member(machine, t, edge.position);
                return Value(number(machine, t, edge.position) + number(machine, t, edge.extent));
            },
            [edge](Machine &machine, Object *t, Arguments a) {
                const double value = machine.toNumber(argument(a, 0));
                const double position = number(machine, t, edge.position);
                // A far edge changes just the extent: with x 10 and width 30, right = 25 gives
                // width 15. A near edge changes both members so the opposite edge stays put: left
                // = 15 gives width 30 + 10 - 15 = 25 and x 15, with right still 40. `position` is
                // read beforehand because the last write replaces it.
                if (edge.far) {
                    set(machine, t, edge.extent, value - position);
                } else {
                    set(machine, t, edge.extent, number(machine, t, edge.extent) + position - value);
                    set(machine, t, edge.position, value);
                }
                return Value();
            });
    }
    // Size is no corner, but it is grouped here because it too is read and assigned as a point.
    enum class Corner { TopLeft, BottomRight, Size };
    const std::pair<const char *, Corner> corners[] = {
        {"topLeft", Corner::TopLeft}, {"bottomRight", Corner::BottomRight}, {"size", Corner::Size}};
    // The lambdas copy `which` through a named capture, as C++17 does not allow a structured
    // binding to be captured directly.
    for (const auto &[name, which] : corners) {
        defineAccessor(
            m, prototype, QString::fromLatin1(name),
            [point, corner = which](Machine &machine, Object *t, Arguments) {
                const Box box = readBox(machine, t);
                // BottomRight is built from computed numbers, while TopLeft and Size pass the raw
                // members on. Size leaves the switch and is answered by the final return, so every
                // path returns a value.
                switch (corner) {
                case Corner::TopLeft:
                    return construct(machine, point, {member(machine, t, "x"), member(machine, t, "y")});
                case Corner::BottomRight:
                    return construct(machine, point, {box.right(), box.bottom()});
                case Corner::Size:
                    break;
                }
                return construct(machine, point, {member(machine, t, "width"), member(machine, t, "height")});
            },
            [corner = which](Machine &machine, Object *t, Arguments a) {
                // If the assigned value yields no object, both coordinates become NaN and are
                // still written, so the assignment is not ignored.
                Object *to = machine.toObject(argument(a, 0));
                const double x = to ? number(machine, to, "x") : std::nan("");
                const double y = to ? number(machine, to, "y") : std::nan("");
                const Box box = readBox(machine, t);
                switch (corner) {
                // The bottom right corner stays fixed. With x 10 and width 30, a new x of 15 gives
                // width 40 - 15 = 25; the 40 comes from `box`, so the order of the four writes
                // doesn't matter.
                case Corner::TopLeft:
                    set(machine, t, "width", box.right() - x);
                    set(machine, t, "height", box.bottom() - y);
                    set(machine, t, "x", x);
                    set(machine, t, "y", y);
                    break;
                // Here x and y stay, and the extents absorb the change. A corner left of x gives a
                // negative width: with x 10, a new right edge of 4 stores -6.
                case Corner::BottomRight:
                    set(machine, t, "width", x - box.x);
                    set(machine, t, "height", y - box.y);
                    break;
                case Corner::Size:
                    set(machine, t, "width", x);
                    set(machine, t, "height", y);
                    break;
                }
                return Value();
            });
    }
}

Value makeBox(Machine &machine, FunctionObject *rectangle, const Box &box)
{
    return construct(machine, rectangle, {box.x, box.y, box.width, box.height});
}

// Flash answers undefined, not false, when a coordinate is not a number.
Value contains(const Box &box, double x, double y)
{
    // Just the tested point is checked. A NaN in the box itself makes a comparison below fail, so
    // that case answers false and not undefined.
    if (std::isnan(x) || std::isnan(y))
        return Value();
    // The near edges belong to the box and the far ones don't: with x 0 and width 10, 0 is inside
    // and 10 is outside.
    return Value(x >= box.x && x < box.right() && y >= box.y && y < box.bottom());
}

// Union and intersection keep a NaN edge rather than comparing past it.
double pick(double mine, double theirs, bool lower)
{
    // This check has to precede std::min and std::max, whose answer with a NaN depends on the
    // order of the arguments.
    if (std::isnan(mine) || std::isnan(theirs))
        return std::isnan(mine) ? mine : theirs;
    return lower ? std::min(mine, theirs) : std::max(mine, theirs);
}

void defineRectangleTests(Machine &m, Object *prototype, FunctionObject *rectangle)
{
    m.defineMethod(prototype, QStringLiteral("toString"), [](Machine &machine, Object *t, Arguments) {
        return Value(describe(machine, t, {{"x", "x"}, {"y", "y"}, {"w", "width"}, {"h", "height"}}));
    });
    m.defineMethod(prototype, QStringLiteral("isEmpty"), [](Machine &machine, Object *t, Arguments) {
        const Box box = readBox(machine, t);
        // Written as a negated "greater than" so that a NaN extent counts as empty; `width <= 0`
        // would be false for NaN.
        return Value(!(box.width > 0) || !(box.height > 0));
    });
    m.defineMethod(prototype, QStringLiteral("contains"), [](Machine &machine, Object *t, Arguments a) {
        return contains(readBox(machine, t), machine.toNumber(argument(a, 0)), machine.toNumber(argument(a, 1)));
    });
    m.defineMethod(prototype, QStringLiteral("containsPoint"), [](Machine &machine, Object *t, Arguments a) {
        Object *at = machine.toObject(argument(a, 0));
        if (!at)
            return Value();
        return contains(readBox(machine, t), number(machine, at, "x"), number(machine, at, "y"));
    });
    m.defineMethod(prototype, QStringLiteral("containsRectangle"), [](Machine &machine, Object *t, Arguments a) {
        Object *other = argument(a, 0).object();
        if (!other)
            return Value();
        const Box box = readBox(machine, t);
        const Box inner = readBox(machine, other);
        // The far edges are tested as sums, so a NaN width or height is caught through right() and
        // bottom().
        if (std::isnan(inner.x) || std::isnan(inner.y) || std::isnan(inner.right()) || std::isnan(inner.bottom()))
            return Value();
        // All four comparisons include equality, so a rectangle contains itself, although
        // `contains` leaves out points on its right and bottom edges.
        return Value(inner.x >= box.x && inner.right() <= box.right() && inner.y >= box.y &&
                     inner.bottom() <= box.bottom());
    });
    m.defineMethod(prototype, QStringLiteral("intersects"), [](Machine &machine, Object *t, Arguments a) {
        Object *other = argument(a, 0).object();
        if (!other)
            return Value(false);
        const Box box = readBox(machine, t);
        const Box with = readBox(machine, other);
        // Strict comparisons mean that touching is not intersecting: a box ending at 10 and one
        // starting at 10 give 10 > 10, which is false. A NaN edge also gives false.
        return Value(box.x < with.right() && box.right() > with.x && box.y < with.bottom() && box.bottom() > with.y);
    });
    m.defineMethod(prototype, QStringLiteral("equals"), [rectangle](Machine &machine, Object *t, Arguments a) {
        Object *other = argument(a, 0).object();
        // Unlike Point's equals, this one requires an instance of the class, so a plain object
        // with the same four members is not equal.
        if (!other || !machine.instanceOf(Value(other), rectangle))
            return Value(false);
        for (const char *name : {"x", "y", "width", "height"}) {
            if (!machine.strictEquals(member(machine, t, name), member(machine, other, name)))
                return Value(false);
        }
        return Value(true);
    });
}

// inflate and offset take two numbers, inflatePoint and offsetPoint a point.
std::pair<double, double> amounts(Machine &machine, Arguments a, bool byPoint)
{
    // Without an object to read from, the point form gives NaN for both amounts, and the callers
    // then write NaN into the members they change.
    if (!byPoint)
        return {machine.toNumber(argument(a, 0)), machine.toNumber(argument(a, 1))};
    Object *by = machine.toObject(argument(a, 0));
    if (!by)
        return {std::nan(""), std::nan("")};
    return {number(machine, by, "x"), number(machine, by, "y")};
}

void defineRectangleMethods(Machine &m, Object *prototype, FunctionObject *rectangle)
{
    defineRectangleTests(m, prototype, rectangle);
    m.defineMethod(prototype, QStringLiteral("clone"), [rectangle](Machine &machine, Object *t, Arguments) {
        return construct(machine, rectangle,
                         {member(machine, t, "x"), member(machine, t, "y"), member(machine, t, "width"),
                          member(machine, t, "height")});
    });
    m.defineMethod(prototype, QStringLiteral("setEmpty"), [](Machine &machine, Object *t, Arguments) {
        for (const char *name : {"x", "y", "width", "height"})
            set(machine, t, name, 0);
        return Value();
    });
    m.defineMethod(prototype, QStringLiteral("union"), [rectangle](Machine &machine, Object *t, Arguments a) {
        const Box box = readBox(machine, t);
        Object *other = argument(a, 0).object();
        const double nan = std::nan("");
        // A missing rectangle is stood in for by NaNs, which `pick` passes on, so all four members
        // of the result are NaN.
        const Box with = other ? readBox(machine, other) : Box{nan, nan, nan, nan};
        Box result;
        result.x = pick(box.x, with.x, true);
        result.y = pick(box.y, with.y, true);
        // The extents are measured from the edges already picked, so x and y must be set first.
        // Joining x 0, width 10 with x 5, width 20 gives x 0 and width 25 - 0 = 25.
        result.width = pick(box.right(), with.right(), false) - result.x;
        result.height = pick(box.bottom(), with.bottom(), false) - result.y;
        return makeBox(machine, rectangle, result);
    });
    m.defineMethod(prototype, QStringLiteral("intersection"), [rectangle](Machine &machine, Object *t, Arguments a) {
        Object *other = argument(a, 0).object();
        if (!other)
            return makeBox(machine, rectangle, {});
        const Box box = readBox(machine, t);
        const Box with = readBox(machine, other);
        // The same overlap test as in intersects, negated as a whole so that a NaN edge gives the
        // zero rectangle. Past this point no edge is NaN, which is why plain std::min and std::max
        // are enough.
        if (!(box.x < with.right() && box.right() > with.x && box.y < with.bottom() && box.bottom() > with.y))
            return makeBox(machine, rectangle, {});
        // For x 0, width 10 and x 5, width 10 the left edge is 5 and the width is min(10, 15) - 5
        // = 5.
        const double left = std::max(box.x, with.x);
        const double top = std::max(box.y, with.y);
        return makeBox(
            machine, rectangle,
            {left, top, std::min(box.right(), with.right()) - left, std::min(box.bottom(), with.bottom()) - top});
    });
    for (const bool byPoint : {false, true}) {
        m.defineMethod(prototype, byPoint ? QStringLiteral("inflatePoint") : QStringLiteral("inflate"),
                       [byPoint](Machine &machine, Object *t, Arguments a) {
                           const Box box = readBox(machine, t);
                           // Inflating moves both opposite edges outwards, hence twice the amount
                           // on the extent: x 10, width 30 inflated by 5 becomes x 5, width 40.
                           // Negative amounts shrink the box, and nothing stops an extent from
                           // going below zero.
                           const auto [dx, dy] = amounts(machine, a, byPoint);
                           set(machine, t, "x", box.x - dx);
                           set(machine, t, "y", box.y - dy);
                           set(machine, t, "width", box.width + dx * 2);
                           set(machine, t, "height", box.height + dy * 2);
                           return Value();
                       });
        m.defineMethod(prototype, byPoint ? QStringLiteral("offsetPoint") : QStringLiteral("offset"),
                       [byPoint](Machine &machine, Object *t, Arguments a) {
                           const Box box = readBox(machine, t);
                           const auto [dx, dy] = amounts(machine, a, byPoint);
                           set(machine, t, "x", box.x + dx);
                           set(machine, t, "y", box.y + dy);
                           return Value();
                       });
    }
}

} // namespace

// The returned constructors let the caller build these objects from native code without looking
// them up by name in the script's package.
GeomClasses installGeom(Machine &m)
{
    Object *package = flashPackage(m, QStringLiteral("geom"));
    GeomClasses classes;
    classes.point = geomClass(m, package, QStringLiteral("Point"), [](Machine &machine, Object *t, Arguments a) {
        assignMembers(machine, t, a, {"x", "y"}, {0, 0});
        return Value();
    });
    Object *pointPrototype = m.getMember(Value(classes.point), QStringLiteral("prototype")).object();
    // The constructor is passed twice because it plays two parts: the object that receives the
    // static methods, and the function that builds new points.
    definePoint(m, pointPrototype, classes.point, classes.point);
    classes.rectangle =
        geomClass(m, package, QStringLiteral("Rectangle"), [](Machine &machine, Object *t, Arguments a) {
            assignMembers(machine, t, a, {"x", "y", "width", "height"}, {0, 0, 0, 0});
            return Value();
        });
    Object *rectanglePrototype = m.getMember(Value(classes.rectangle), QStringLiteral("prototype")).object();
    defineRectangleEdges(m, rectanglePrototype, classes.point);
    defineRectangleMethods(m, rectanglePrototype, classes.rectangle);
    // Called with no arguments, the constructor fills in the identity: a and d are 1 and the rest
    // 0.
    classes.matrix = geomClass(m, package, QStringLiteral("Matrix"), [](Machine &machine, Object *t, Arguments a) {
        assignMembers(machine, t, a, {"a", "b", "c", "d", "tx", "ty"}, {1, 0, 0, 1, 0, 0});
        return Value();
    });
    // Needs `classes.point` already set, because transformPoint and deltaTransformPoint build
    // their results with it.
    defineMatrixMethods(m, m.getMember(Value(classes.matrix), QStringLiteral("prototype")).object(), classes.matrix,
                        classes.point);
    return classes;
}

} // namespace playback::builtins
