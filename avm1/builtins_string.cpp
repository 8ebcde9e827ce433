/*
 * Builds the String class on a prototype passed in by the caller. The prototype methods are
 * written as plain functions over a QString; a wrapper first turns the receiver into text, so they
 * work on other objects too. Positions count UTF-16 units and pass through integerArgument, after
 * which each method applies its own rule for negative and oversized values. Methods whose output
 * can grow large ask the machine before or while they build it.
 */
#include "avm1/builtins.h"
#include "avm1/machine.h"

#include <cmath>

namespace avm1::builtins {

namespace {

// Takes the text straight out of a String object; other receivers are converted by the machine.
QString thisString(Machine &m, Object *self)
{
    if (self && self->kind() == Object::Kind::String)
        return self->primitive().string();
    return m.toString(self);
}

// A missing or undefined argument takes the fallback, while NaN counts as 0. Fractions are cut
// toward zero, so -1.7 becomes -1.
qsizetype integerArgument(Machine &m, Arguments args, size_t index, qsizetype fallback)
{
    if (index >= args.size() || args[index].isUndefined())
        return fallback;
    const double number = m.toNumber(args[index]);
    if (std::isnan(number))
        return 0;
    // The clamp comes before the cast because converting an out-of-range double, such as infinity,
    // is undefined behaviour. It also keeps later sums with the string size from overflowing.
    return qsizetype(std::clamp(std::trunc(number), -2147483648.0, 2147483647.0));
}

} // namespace

void installString(Machine &machine, Object *prototype)
{
    FunctionObject *string = machine.newClass(
        prototype,
        [](Machine &m, Object *, Arguments args) -> Value { return args.empty() ? QString() : m.toString(args[0]); },
        [](Machine &m, Object *, Arguments args) -> Value {
            return m.toObject(args.empty() ? QString() : m.toString(args[0]));
        });
    machine.global()->define(QStringLiteral("String"), string, DontEnum);
    // Each argument gives one UTF-16 unit, reduced to 16 bits: 65601 is 65536 + 65 and gives "A".
    machine.defineMethod(string, QStringLiteral("fromCharCode"), [](Machine &m, Object *, Arguments args) -> Value {
        QString text;
        for (const Value &code : args)
            text += QChar(char16_t(toUint32(m.toNumber(code)) & 0xffff));
        return text;
    });

    using Method = Value (*)(Machine &, const QString &, Arguments);
    // The registered lambda holds only a function pointer, so the functions passed here must
    // capture nothing. The text it passes by reference lives until the call ends.
    const auto method = [&](const char *name, Method function) {
        machine.defineMethod(prototype, QLatin1String(name), [function](Machine &m, Object *self, Arguments args) {
            return function(m, thisString(m, self), args);
        });
    };
    method("toString", [](Machine &, const QString &s, Arguments) -> Value { return s; });
    method("valueOf", [](Machine &, const QString &s, Arguments) -> Value { return s; });
    method("charAt", [](Machine &m, const QString &s, Arguments args) -> Value {
        // A position outside the text gives an empty string here, and NaN in charCodeAt.
        const qsizetype i = integerArgument(m, args, 0, 0);
        return i >= 0 && i < s.size() ? QString(s[i]) : QString();
    });
    method("charCodeAt", [](Machine &m, const QString &s, Arguments args) -> Value {
        const qsizetype i = integerArgument(m, args, 0, 0);
        return i >= 0 && i < s.size() ? Value(double(s[i].unicode())) : Value(std::nan(""));
    });
    method("indexOf", [](Machine &m, const QString &s, Arguments args) -> Value {
        // Negative starts are raised to 0, since QString would count them from the end.
        const qsizetype from = std::max<qsizetype>(integerArgument(m, args, 1, 0), 0);
        return double(s.indexOf(m.toString(argument(args, 0)), std::min(from, s.size())));
    });
    method("lastIndexOf", [](Machine &m, const QString &s, Arguments args) -> Value {
        const qsizetype from = integerArgument(m, args, 1, s.size());
        // Answered here because QString would take a negative start as counted from the end and
        // could find a match.
        if (from < 0)
            return -1;
        return double(s.lastIndexOf(m.toString(argument(args, 0)), std::min(from, s.size())));
    });
    method("substr", [](Machine &m, const QString &s, Arguments args) -> Value {
        qsizetype start = integerArgument(m, args, 0, 0);
        // A negative start counts from the end and stops at 0: for "hello", substr(-3, 2) starts
        // at 2 and gives "ll".
        if (start < 0)
            start = std::max<qsizetype>(s.size() + start, 0);
        const qsizetype length = integerArgument(m, args, 1, s.size());
        // A negative length must not reach mid, which reads -1 as "all the rest". A length that is
        // too large is cut by mid itself.
        if (length <= 0 || start >= s.size())
            return QString();
        return s.mid(start, length);
    });
    method("substring", [](Machine &m, const QString &s, Arguments args) -> Value {
        qsizetype start = std::clamp<qsizetype>(integerArgument(m, args, 0, 0), 0, s.size());
        qsizetype end = std::clamp<qsizetype>(integerArgument(m, args, 1, s.size()), 0, s.size());
        // Crossed ends are swapped, so "hello".substring(4, 1) gives "ell"; negative values have
        // already become 0.
        if (start > end)
            std::swap(start, end);
        return s.mid(start, end - start);
    });
    method("slice", [](Machine &m, const QString &s, Arguments args) -> Value {
        // Negative positions count from the end, so "hello".slice(-3, -1) covers 2 to 4 and gives
        // "ll". Unlike in substring, crossed ends give an empty string.
        const auto relative = [&](qsizetype i) { return std::clamp<qsizetype>(i < 0 ? s.size() + i : i, 0, s.size()); };
        const qsizetype start = relative(integerArgument(m, args, 0, 0));
        const qsizetype end = relative(integerArgument(m, args, 1, s.size()));
        return start < end ? s.mid(start, end - start) : QString();
    });
    method("split", [](Machine &m, const QString &s, Arguments args) -> Value {
        const Value separator = argument(args, 0);
        const qsizetype limit = integerArgument(m, args, 1, std::numeric_limits<qint32>::max());
        std::vector<Value> parts;
        // Without a separator the whole text is the single part.
        if (separator.isUndefined())
            parts.push_back(s);
        else {
            const QString by = m.toString(separator);
            // An empty separator gives one part per UTF-16 unit; the count is known beforehand, so
            // it is charged before any part is made.
            if (by.isEmpty()) {
                if (!m.chargeSteps(quint64(s.size())))
                    return {};
                for (QChar c : s)
                    parts.push_back(QString(c));
            } else {
                const QStringList pieces = s.split(by);
                if (!m.chargeSteps(quint64(pieces.size())))
                    return {};
                for (const QString &piece : pieces)
                    parts.push_back(piece);
            }
        }
        // The limit cuts the finished list, so the steps charged cover all the pieces. Zero gives
        // an empty array and a negative limit means none.
        if (limit >= 0 && qsizetype(parts.size()) > limit)
            parts.resize(size_t(limit));
        return m.newArray(std::move(parts));
    });
    method("toUpperCase", [](Machine &, const QString &s, Arguments) -> Value { return s.toUpper(); });
    method("toLowerCase", [](Machine &, const QString &s, Arguments) -> Value { return s.toLower(); });
    method("concat", [](Machine &m, const QString &s, Arguments args) -> Value {
        QString text = s;
        for (const Value &value : args) {
            text += m.toString(value);
            // Checked after each addition, so growth stops at the first argument that goes over
            // the limit.
            if (!m.checkStringSize(text.size()))
                return {};
        }
        return text;
    });
}

} // namespace avm1::builtins
