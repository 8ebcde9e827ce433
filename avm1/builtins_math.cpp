#include "avm1/builtins.h"
#include "avm1/machine.h"

#include <cmath>
#include <limits>

namespace avm1::builtins {

namespace {

QString numberInRadix(double number, int radix)
{
    if (radix == 10 || radix < 2 || radix > 36 || !std::isfinite(number))
        return numberToString(number);
    // Flash prints the integer part only in other radixes.
    const qint32 integer = toInt32(number);
    QString text = QString::number(qAbs(qint64(integer)), radix);
    return integer < 0 ? QLatin1Char('-') + text : text;
}

} // namespace

void installNumberAndBoolean(Machine &machine, Object *numberPrototype, Object *booleanPrototype)
{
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
        return self && self->kind() == Object::Kind::Number ? self->primitive().number() : m.toNumber(self);
    };
    machine.defineMethod(numberPrototype, QStringLiteral("toString"),
                         [numberOf](Machine &m, Object *self, Arguments args) -> Value {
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
            return m.toObject(!args.empty() && m.toBoolean(args[0]));
        });
    machine.global()->define(QStringLiteral("Boolean"), boolean, DontEnum);
    const auto booleanOf = [](Machine &m, Object *self) {
        return self && self->kind() == Object::Kind::Boolean ? self->primitive().boolean() : m.toBoolean(self);
    };
    machine.defineMethod(booleanPrototype, QStringLiteral("toString"),
                         [booleanOf](Machine &m, Object *self, Arguments) -> Value {
                             return booleanOf(m, self) ? QStringLiteral("true") : QStringLiteral("false");
                         });
    machine.defineMethod(booleanPrototype, QStringLiteral("valueOf"),
                         [booleanOf](Machine &m, Object *self, Arguments) -> Value { return booleanOf(m, self); });
}

void installMath(Machine &machine)
{
    Object *math = machine.newObject();
    machine.global()->define(QStringLiteral("Math"), math, DontEnum);
    // clang-format off
    const std::pair<const char *, double> constants[] = {
        {"E", M_E}, {"LN10", M_LN10}, {"LN2", M_LN2}, {"LOG10E", M_LOG10E}, {"LOG2E", M_LOG2E},
        {"PI", M_PI}, {"SQRT1_2", M_SQRT1_2}, {"SQRT2", M_SQRT2},
    };
    const std::pair<const char *, double (*)(double)> unary[] = {
        {"abs", std::fabs}, {"acos", std::acos}, {"asin", std::asin}, {"atan", std::atan}, {"ceil", std::ceil},
        {"cos", std::cos}, {"exp", std::exp}, {"floor", std::floor}, {"log", std::log}, {"sin", std::sin},
        {"sqrt", std::sqrt}, {"tan", std::tan},
        // Math.round rounds halves up, -2.5 to -2.
        {"round", [](double x) { return std::floor(x + 0.5); }},
    };
    // clang-format on
    for (const auto &[name, value] : constants)
        math->define(QLatin1String(name), value, DontEnum | DontDelete | ReadOnly);
    for (const auto &[name, function] : unary)
        machine.defineMethod(math, QLatin1String(name),
                             [function = function](Machine &m, Object *, Arguments args) -> Value {
                                 return args.empty() ? std::nan("") : function(m.toNumber(args[0]));
                             });
    machine.defineMethod(math, QStringLiteral("atan2"), [](Machine &m, Object *, Arguments args) -> Value {
        return std::atan2(m.toNumber(argument(args, 0)), m.toNumber(argument(args, 1)));
    });
    machine.defineMethod(math, QStringLiteral("pow"), [](Machine &m, Object *, Arguments args) -> Value {
        return std::pow(m.toNumber(argument(args, 0)), m.toNumber(argument(args, 1)));
    });
    machine.defineMethod(math, QStringLiteral("random"),
                         [](Machine &m, Object *, Arguments) -> Value { return m.random(); });
    const auto extreme = [](bool wantMax) {
        return [wantMax](Machine &m, Object *, Arguments args) -> Value {
            if (args.empty())
                return wantMax ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
            double best = m.toNumber(args[0]);
            for (size_t i = 1; i < args.size(); ++i) {
                const double x = m.toNumber(args[i]);
                if (std::isnan(x) || std::isnan(best))
                    best = std::nan("");
                else if (wantMax ? x > best : x < best)
                    best = x;
            }
            return best;
        };
    };
    machine.defineMethod(math, QStringLiteral("max"), extreme(true));
    machine.defineMethod(math, QStringLiteral("min"), extreme(false));
}

} // namespace avm1::builtins
