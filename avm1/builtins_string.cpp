/*
 * Gives scripts the String class: a function that converts or wraps a value, fromCharCode, and the
 * methods on its prototype. Each of those methods goes through one wrapper that first turns the
 * receiver into a QString, so the bodies deal only with text and arguments and never change the
 * receiver. Indices are wrapped to 32 bits and checked or brought into range before Qt sees them.
 * Split and concat, whose results can grow large, ask the machine for steps or size.
 */
#include "avm1/builtins.h"
#include "avm1/machine.h"

#include <cmath>
#include <optional>

namespace avm1::builtins {

namespace {

// A String object yields its primitive directly. Another receiver is converted, so the methods
// also work when a script puts them on a different kind of object.
QString thisString(Machine &m, Object *self)
{
    if (self && self->kind() == Object::Kind::String)
        return self->primitive().string();
    return m.toString(self);
}

// Indices wrap as 32-bit integers do: 4294967297 is 1.
qint32 indexArgument(Machine &m, Arguments args, size_t index, qint32 fallback)
{
    // An explicit undefined counts as missing.
    if (index >= args.size() || args[index].isUndefined())
        return fallback;
    return m.toInt32(args[index]);
}

// slice and substr count a negative index back from the end.
qsizetype fromEnd(qint64 index, qsizetype size)
{
    // The result lies in 0..size: for size 6, -2 gives 4, -9 gives 0 and 9 gives 6. The index is
    // 64 bits wide so that substr can pass start plus length without overflow.
    return index < 0 ? std::max<qint64>(size + index, 0) : std::min<qint64>(index, size);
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
    machine.defineMethod(string, QStringLiteral("fromCharCode"), [](Machine &m, Object *, Arguments args) -> Value {
        // A code of 0 ends the string, as Flash's strings end at a NUL.
        QString text;
        for (const Value &code : args) {
            // One UTF-16 unit per argument, taken modulo 65536: 65601 gives 65, an 'A', while
            // 65536 gives 0 and so ends the string too.
            const char16_t unit = char16_t(toUint32(m.toNumber(code)) & 0xffff);
            if (unit == 0)
                break;
            text += QChar(unit);
        }
        return text;
    });

    using Method = Value (*)(Machine &, const QString &, Arguments);
    // Method is a plain function pointer, so the bodies below cannot capture anything. The wrapper
    // copies the pointer because it outlives this call.
    const auto method = [&](const char *name, Method function) {
        machine.defineMethod(prototype, QLatin1String(name), [function](Machine &m, Object *self, Arguments args) {
            return function(m, thisString(m, self), args);
        });
    };
    method("toString", [](Machine &, const QString &s, Arguments) -> Value { return s; });
    method("valueOf", [](Machine &, const QString &s, Arguments) -> Value { return s; });
    method("charAt", [](Machine &m, const QString &s, Arguments args) -> Value {
        const qint32 i = m.toInt32(argument(args, 0));
        return i >= 0 && i < s.size() ? QString(s[i]) : QString();
    });
    // Past the end SWF 5 gave 0, later versions NaN.
    method("charCodeAt", [](Machine &m, const QString &s, Arguments args) -> Value {
        const qint32 i = m.toInt32(argument(args, 0));
        // A negative index is NaN in SWF 5 as well, so it is handled before the version matters.
        if (i < 0)
            return std::nan("");
        if (i >= s.size())
            return m.swfVersion() == 5 ? Value(0) : Value(std::nan(""));
        return double(s[i].unicode());
    });
    method("indexOf", [](Machine &m, const QString &s, Arguments args) -> Value {
        if (args.empty())
            return {};
        const qsizetype from = std::max<qint32>(indexArgument(m, args, 1, 0), 0);
        // A start equal to the size is still searched: in "abc" an empty pattern is found at 3
        // from 3, but from 4 the answer is -1.
        return from > s.size() ? -1.0 : double(s.indexOf(m.toString(args[0]), from));
    });
    method("lastIndexOf", [](Machine &m, const QString &s, Arguments args) -> Value {
        if (args.empty())
            return {};
        const QString pattern = m.toString(args[0]);
        const qint32 from = indexArgument(m, args, 1, qint32(s.size()));
        // Qt would count a negative start back from the end, so it must not get that far.
        if (from < 0)
            return -1;
        return double(s.lastIndexOf(pattern, std::min<qint64>(from, s.size())));
    });
    method("substr", [](Machine &m, const QString &s, Arguments args) -> Value {
        if (args.empty())
            return {};
        const qsizetype start = fromEnd(m.toInt32(args[0]), s.size());
        const qint32 length = indexArgument(m, args, 1, qint32(s.size()));
        // For "abcdef", substr(-3, 2) runs from 3 to 5 and gives "de". A negative sum is counted
        // from the end in turn: substr(1, -3) reaches -2, which is 4, and gives "bcd".
        const qsizetype end = fromEnd(qint64(start) + length, s.size());
        return start < end ? s.mid(start, end - start) : QString();
    });
    method("substring", [](Machine &m, const QString &s, Arguments args) -> Value {
        if (args.empty())
            return {};
        qsizetype start = std::clamp<qint64>(m.toInt32(args[0]), 0, s.size());
        qsizetype end = std::clamp<qint64>(indexArgument(m, args, 1, qint32(s.size())), 0, s.size());
        // Bounds in the wrong order are swapped after clamping: substring(4, -1) becomes 0 to 4.
        // slice gives an empty string instead.
        if (start > end)
            std::swap(start, end);
        return s.mid(start, end - start);
    });
    method("slice", [](Machine &m, const QString &s, Arguments args) -> Value {
        if (args.empty())
            return {};
        const qsizetype start = fromEnd(m.toInt32(args[0]), s.size());
        const qsizetype end = fromEnd(indexArgument(m, args, 1, qint32(s.size())), s.size());
        return start < end ? s.mid(start, end - start) : QString();
    });
    // SWF 5 splits at commas without a separator, and takes an empty one as none.
    method("split", [](Machine &m, const QString &s, Arguments args) -> Value {
        const Value separator = argument(args, 0);
        const bool swf5 = m.swfVersion() == 5;
        // A negative limit becomes 0 and yields an empty array.
        const qsizetype limit = std::max<qint32>(indexArgument(m, args, 1, std::numeric_limits<qint32>::max()), 0);
        // No value means the whole string as one element, an empty one means a piece per
        // character.
        std::optional<QString> by;
        if (!separator.isUndefined())
            by = m.toString(separator);
        else if (swf5)
            by = QStringLiteral(",");
        if (swf5 && by && by->isEmpty())
            by.reset();
        std::vector<Value> parts;
        if (!by)
            parts.push_back(s);
        else if (by->isEmpty()) {
            if (!m.chargeSteps(quint64(s.size())))
                return {};
            for (QChar c : s.left(limit))
                parts.push_back(QString(c));
        } else {
            const QStringList pieces = s.split(*by);
            if (!m.chargeSteps(quint64(pieces.size())))
                return {};
            for (const QString &piece : pieces)
                parts.push_back(piece);
        }
        // This also covers the undivided string, which a limit of 0 removes.
        if (qsizetype(parts.size()) > limit)
            parts.resize(size_t(limit));
        return m.newArray(std::move(parts));
    });
    method("toUpperCase", [](Machine &, const QString &s, Arguments) -> Value { return s.toUpper(); });
    method("toLowerCase", [](Machine &, const QString &s, Arguments) -> Value { return s.toLower(); });
    method("concat", [](Machine &m, const QString &s, Arguments args) -> Value {
        QString text = s;
        for (const Value &value : args) {
            text += m.toString(value);
            // Checked after each piece, so that a long argument list stops at the first one that
            // makes the text too big.
            if (!m.checkStringSize(text.size()))
                return {};
        }
        return text;
    });
}

} // namespace avm1::builtins
