/*
 * Builds the Number and Boolean classes and the Math object. Number and Boolean each get one
 * function for a plain call, which returns a primitive, and one for construction, which returns an
 * object wrapping it; their prototype methods unwrap that object again. Math's methods all run
 * through mathMethod, which picks the operation by number. The same numbers serve the native table
 * for category 200, so a script reaches the same code by name or through ASnative.
 */
#include "avm1/builtins.h"
#include "avm1/machine.h"

#include <cmath>
#include <limits>

namespace avm1::builtins {

namespace {

QString numberInRadix(double number, int radix)
{
    // A radix outside 2 to 36 is not refused but read as decimal, and NaN and the infinities have
    // no digits to convert.
    if (radix == 10 || radix < 2 || radix > 36 || !std::isfinite(number))
        return numberToString(number);
    // Flash prints the integer part only in other radixes.
    const qint32 integer = toInt32(number);
    // Widened to 64 bits before qAbs, because the magnitude of -2147483648 does not fit in 32. In
    // radix 16, 255.9 gives "ff" and -255.9 gives "-ff".
    QString text = QString::number(qAbs(qint64(integer)), radix);
    return integer < 0 ? QLatin1Char('-') + text : text;
}

} // namespace

void installNumberAndBoolean(Machine &machine, Object *numberPrototype, Object *booleanPrototype)
{
    // The first function answers Number(x), the second new Number(x). No argument counts as 0 in
    // both, unlike an undefined passed explicitly, which goes through toNumber.
    FunctionObject *number = machine.newClass(
        numberPrototype,
        [](Machine &m, Object *, Arguments args) -> Value { return args.empty() ? 0.0 : m.toNumber(args[0]); },
        [](Machine &m, Object *, Arguments args) -> Value {
            return m.toObject(args.empty() ? 0.0 : m.toNumber(args[0]));
        });
    machine.global()->define(QStringLiteral("Number"), number, DontEnum);
    // clang-format off
    const std::pair<const char *, double> constants[] = {
        {"MAX_VALUE", std::numeric_limits<double>::max()}, {"MIN_VALUE", std::numeric_limits<double>::denorm_min()},
        {"NaN", std::numeric_limits<double>::quiet_NaN()}, {"NEGATIVE_INFINITY", -std::numeric_limits<double>::infinity()},
        {"POSITIVE_INFINITY", std::numeric_limits<double>::infinity()},
    };
    // clang-format on
    for (const auto &[name, value] : constants)
        number->define(QLatin1String(name), value, DontEnum | DontDelete | ReadOnly);
    const auto numberOf = [](Machine &m, Object *self) {
        // A Number object hands over its stored primitive directly. Other receivers, which can get
        // here through call or apply, take the general conversion.
        return self && self->kind() == Object::Kind::Number ? self->primitive().number() : m.toNumber(self);
    };
    machine.defineMethod(numberPrototype, QStringLiteral("toString"),
                         [numberOf](Machine &m, Object *self, Arguments args) -> Value {
                             // An explicit undefined means decimal, the same as no argument.
                             const int radix = args.empty() || args[0].isUndefined() ? 10 : m.toInt32(args[0]);
                             return numberInRadix(numberOf(m, self), radix);
                         });
    machine.defineMethod(numberPrototype, QStringLiteral("valueOf"),
                         [numberOf](Machine &m, Object *self, Arguments) -> Value { return numberOf(m, self); });

    FunctionObject *boolean = machine.newClass(
        booleanPrototype,
        // Called with nothing, Flash's Boolean gives undefined rather than false.
        [](Machine &m, Object *, Arguments args) -> Value {
            return args.empty() ? Value() : Value(m.toBoolean(args[0]));
        },
        [](Machine &m, Object *, Arguments args) -> Value {
            // Here a missing argument does count as false, since construction has to wrap some
            // value.
            return m.toObject(!args.empty() && m.toBoolean(args[0]));
        });
    machine.global()->define(QStringLiteral("Boolean"), boolean, DontEnum);
    const auto booleanOf = [](Machine &m, Object *self) {
        // The primitive is read for the same reason as in numberOf: the object's own value is
        // wanted, not the truth value of an object.
        return self && self->kind() == Object::Kind::Boolean ? self->primitive().boolean() : m.toBoolean(self);
    };
    machine.defineMethod(booleanPrototype, QStringLiteral("toString"),
                         [booleanOf](Machine &m, Object *self, Arguments) -> Value {
                             return booleanOf(m, self) ? QStringLiteral("true") : QStringLiteral("false");
                         });
    machine.defineMethod(booleanPrototype, QStringLiteral("valueOf"),
                         [booleanOf](Machine &m, Object *self, Arguments) -> Value { return booleanOf(m, self); });
}

namespace {

// Math's methods by their number in Flash's native table (ASnative(200, n)).
enum MathMethod : int {
    // The order is the contract: the values run from 0 here to 17 for Pow and are what scripts
    // pass to ASnative. An entry added or moved in the middle would renumber those after it.
    Abs,
    Min,
    Max,
    Sin,
    Cos,
    Atan2,
    Tan,
    Exp,
    Log,
    Sqrt,
    Round,
    Random,
    Floor,
    Ceil,
    Atan,
    Asin,
    Acos,
    Pow
};

Value mathMethod(Machine &m, Arguments args, int index)
{
    // Every method converts its first two arguments, used or not, and looks at no others.
    const double x = m.toNumber(argument(args, 0));
    const double y = m.toNumber(argument(args, 1));
    // Converting an object can run script code that throws, so the result is dropped before
    // anything is computed.
    if (m.unwinding())
        return {};
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    // Movies up to SWF 6 get NaN for too few arguments.
    if (m.swfVersion() <= 6 && index != Random && !((index == Min || index == Max) && args.empty()) &&
        !(index == Pow && args.size() == 1 && x == 1)) {
        // Math.pow(2) in SWF 6 has one argument of two and gives NaN. The test above lets through
        // what has an answer anyway: random needs no argument, min and max of nothing are the
        // infinities, and 1 to any power is 1.
        const size_t needed = index == Min || index == Max || index == Pow || index == Atan2 ? 2 : 1;
        if (args.size() < needed)
            return nan;
    }
    switch (index) {
    case Abs:
        return std::fabs(x);
    case Min:
        // NaN is tested for explicitly because std::min compares with <, which is false for NaN,
        // so its result would depend on the order of the arguments.
        return args.empty() ? infinity : std::isnan(x) || std::isnan(y) ? nan : std::min(x, y);
    case Max:
        return args.empty() ? -infinity : std::isnan(x) || std::isnan(y) ? nan : std::max(x, y);
    case Sin:
        return std::sin(x);
    case Cos:
        return std::cos(x);
    case Atan2:
        return std::atan2(x, y);
    case Tan:
        return std::tan(x);
    case Exp:
        return std::exp(x);
    case Log:
        return std::log(x);
    case Sqrt:
        return std::sqrt(x);
    // Halves round up, -2.5 to -2.
    case Round:
        return std::floor(x + 0.5);
    case Random:
        return m.random();
    case Floor:
        return std::floor(x);
    case Ceil:
        return std::ceil(x);
    case Atan:
        return std::atan(x);
    case Asin:
        return std::asin(x);
    case Acos:
        return std::acos(x);
    case Pow:
        return std::pow(x, y);
    // The table's handler passes its index on unchecked, so numbers outside the enum can arrive
    // here.
    default:
        return nan;
    }
}

} // namespace

void installMath(Machine &machine)
{
    Object *math = machine.newObject();
    machine.global()->define(QStringLiteral("Math"), math, DontEnum);
    // clang-format off
    const std::pair<const char *, double> constants[] = {
        {"E", M_E}, {"LN10", M_LN10}, {"LN2", M_LN2}, {"LOG10E", M_LOG10E}, {"LOG2E", M_LOG2E},
        {"PI", M_PI}, {"SQRT1_2", M_SQRT1_2}, {"SQRT2", M_SQRT2},
    };
    const std::pair<const char *, MathMethod> methods[] = {
        {"abs", Abs}, {"min", Min}, {"max", Max}, {"sin", Sin}, {"cos", Cos}, {"atan2", Atan2}, {"tan", Tan},
        {"exp", Exp}, {"log", Log}, {"sqrt", Sqrt}, {"round", Round}, {"random", Random}, {"floor", Floor},
        {"ceil", Ceil}, {"atan", Atan}, {"asin", Asin}, {"acos", Acos}, {"pow", Pow},
    };
    // clang-format on
    for (const auto &[name, value] : constants)
        math->define(QLatin1String(name), value, DontEnum | DontDelete | ReadOnly);
    // Each closure keeps its own copy of the number, as the methods array is gone once this
    // function returns.
    for (const auto &[name, index] : methods)
        machine.defineMethod(math, QLatin1String(name), [index = index](Machine &m, Object *, Arguments args) {
            return mathMethod(m, args, index);
        });
    machine.defineNativeTable(
        200, [](Machine &m, Object *, Arguments args, int index) { return mathMethod(m, args, index); });
}

} // namespace avm1::builtins
