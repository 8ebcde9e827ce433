/*
 * Puts AVM1's global functions and the NaN and Infinity constants on the machine's global object.
 * installGlobals binds each name to a native function, which takes the script's arguments,
 * converts them through the machine and returns a Value. Escaping and unescaping both work on
 * bytes in the encoding of the movie's SWF version, not on characters. Timers are handed to the
 * machine, and a script gets back only what addTimer returns.
 */
#include "avm1/builtins.h"
#include "avm1/machine.h"
#include "avm1/text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace avm1::builtins {

namespace {

// AVM1's escape() keeps ASCII letters and digits only; every other byte of the version's encoding
// becomes %XX, unlike ECMAScript's, which keeps @*_+-./ too.
bool keptByEscape(char16_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

Value escape(Machine &m, Object *, Arguments args)
{
    if (args.empty())
        return {};
    return escapeText(m, m.toString(argument(args, 0)));
}

// Gives -1 for a character that is no hex digit, which unescapeText relies on to leave a broken
// %XX as plain text.
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

Value unescape(Machine &m, Object *, Arguments args) { return unescapeText(m, m.toString(argument(args, 0))); }

bool isSign(QChar c) { return c == QLatin1Char('-') || c == QLatin1Char('+'); }

bool hasHexPrefix(QStringView text)
{
    return text.size() >= 2 && text[0] == QLatin1Char('0') &&
           (text[1] == QLatin1Char('x') || text[1] == QLatin1Char('X'));
}

// A sign, a zero and nothing but octal digits, read before any space is skipped.
bool looksOctal(QStringView text)
{
    // One sign is passed over, so "-017" counts as octal too. "08" does not because of the 8, nor
    // " 017" because of its leading space.
    if (!text.isEmpty() && isSign(text[0]))
        text = text.mid(1);
    if (text.isEmpty() || text[0] != QLatin1Char('0'))
        return false;
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('7'); });
}

// Flash's own reading: a hex prefix only at the very start, a sign allowed after it, octal only without
// spaces around, and a sign before "0x" dropped with the zero, leaving the x as a digit or the end.
Value parseInteger(Machine &m, Object *, Arguments args)
{
    if (args.empty())
        return {};
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    const QString string = m.toString(args[0]);
    QStringView text(string);
    int radix = 0;
    if (args.size() > 1) {
        const double number = m.toNumber(args[1]);
        // Written as a negated range so that NaN fails too. The limit is 37 because the fraction
        // is cut off afterwards: 36.9 becomes 36.
        if (!(number >= 2 && number < 37))
            return nan;
        radix = int(number);
    }
    bool negative = false;
    // Radix 0 means none was given. "0x1F" leaves "1F" in radix 16. "-0x1F" leaves "x1F" in radix
    // 10, where the x ends the number at once and gives NaN; in radix 36 it would count as 33.
    if (hasHexPrefix(text)) {
        text = text.mid(2);
        radix = radix ? radix : 16;
    } else if (text.size() >= 3 && isSign(text[0]) && hasHexPrefix(text.mid(1))) {
        text = text.mid(2);
        radix = radix ? radix : 10;
    } else if (!radix) {
        radix = looksOctal(text) ? 8 : 10;
    }
    // Space is skipped only after the radix is settled, so " 010" is decimal 10 while "010" is
    // octal 8. The sign comes last, which makes "0x-1F" give -31.
    while (!text.isEmpty() && text[0].isSpace())
        text = text.mid(1);
    if (!text.isEmpty() && isSign(text[0])) {
        negative = text[0] == QLatin1Char('-');
        text = text.mid(1);
    }
    double result = 0;
    qsizetype digits = 0;
    for (; digits < text.size(); ++digits) {
        const QChar c = text[digits];
        // hexValue stops at f; the next test widens this to the ASCII letters, z being 35. The
        // first character not below the radix ends the number, so "12px" gives 12.
        int digit = hexValue(c);
        if (c.isLetter() && c.unicode() < 128)
            digit = c.toLower().unicode() - 'a' + 10;
        if (digit < 0 || digit >= radix)
            break;
        result = result * radix + digit;
    }
    // Tells "0", one digit read, from text without a valid digit.
    if (digits == 0)
        return nan;
    return negative ? -result : result;
}

Value setTimer(Machine &m, Arguments args, bool repeat)
{
    // setInterval(function, ms, args...) or setInterval(object, "method", ms, args...).
    if (args.size() < 2)
        return {};
    const Value first = args[0];
    // A function as first value takes the plain form even with three arguments: setInterval(f,
    // 100, "a") has its delay at index 1 and passes "a" on.
    const bool isMethod =
        !(first.object() && first.object()->kind() == Object::Kind::Function) && first.isObject() && args.size() >= 3;
    const size_t delayIndex = isMethod ? 2 : 1;
    const double delay = m.toNumber(args[delayIndex]);
    // An argument at delayIndex is certain here, as the method form asks for three and the other
    // for two, so this range is at worst empty.
    std::vector<Value> extra(args.begin() + std::ptrdiff_t(delayIndex) + 1, args.end());
    if (isMethod)
        return m.addTimer(Value(), first, m.toString(args[1]), delay, std::move(extra), repeat);
    if (!first.object() || first.object()->kind() != Object::Kind::Function)
        return {};
    return m.addTimer(first, Value::null(), QString(), delay, std::move(extra), repeat);
}

} // namespace

QString escapeText(Machine &m, const QString &text)
{
    const QByteArray bytes = encodeSwfText(text, m.swfVersion());
    QString result;
    for (char byte : bytes) {
        // The quint8 cast keeps bytes above 0x7F from turning negative. Byte 0x0A becomes %0A,
        // padded to two digits.
        const auto c = char16_t(quint8(byte));
        if (keptByEscape(c))
            result += QChar(c);
        else
            result += QStringLiteral("%%1").arg(int(quint8(byte)), 2, 16, QLatin1Char('0')).toUpper();
    }
    return result;
}

QString unescapeText(Machine &m, const QString &text)
{
    // Bytes are collected first and decoded together, since several %XX groups may make up one
    // character.
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // "%41" gives 4 * 16 + 1 = 65, the letter A; a % without two hex digits after it is copied
        // as it stands.
        if (text[i] == QLatin1Char('%') && i + 2 < text.size() + 0 && hexValue(text[i + 1]) >= 0 &&
            hexValue(text[i + 2]) >= 0) {
            bytes += char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else
            bytes += text.mid(i, 1).toUtf8();
    }
    return decodeSwfText(bytes.constData(), bytes.size(), m.swfVersion());
}

void installGlobals(Machine &machine)
{
    Object *global = machine.global();
    global->define(QStringLiteral("NaN"), std::numeric_limits<double>::quiet_NaN(), DontEnum | DontDelete);
    global->define(QStringLiteral("Infinity"), std::numeric_limits<double>::infinity(), DontEnum | DontDelete);
    const auto function = [&](const char *name, NativeFunction native) {
        global->define(QLatin1String(name), machine.newFunction(std::move(native)), DontEnum);
    };
    function("trace", [](Machine &m, Object *, Arguments args) -> Value {
        const Value value = argument(args, 0);
        const QString text = value.isUndefined() ? QStringLiteral("undefined") : m.toString(value);
        // The conversion above can leave the machine unwinding, and then nothing is printed.
        if (!m.unwinding())
            m.host().trace(text);
        return {};
    });
    function("getTimer", [](Machine &m, Object *, Arguments) -> Value { return std::floor(m.host().timer()); });
    function("escape", escape);
    function("unescape", unescape);
    function("parseInt", parseInteger);
    function("parseFloat", [](Machine &m, Object *, Arguments args) -> Value {
        return parseFloatPrefix(m.toString(argument(args, 0)));
    });
    // Without an argument both test NaN, whatever undefined converts to in the movie's version.
    function("isNaN", [](Machine &m, Object *, Arguments args) -> Value {
        return args.empty() || std::isnan(m.toNumber(args[0]));
    });
    function("isFinite", [](Machine &m, Object *, Arguments args) -> Value {
        return !args.empty() && std::isfinite(m.toNumber(args[0]));
    });
    function("setInterval", [](Machine &m, Object *, Arguments args) { return setTimer(m, args, true); });
    function("setTimeout", [](Machine &m, Object *, Arguments args) { return setTimer(m, args, false); });
    // Both names get the same code, so either one clears timers of both kinds.
    const auto clear = [](Machine &m, Object *, Arguments args) -> Value {
        m.removeTimer(m.toInt32(argument(args, 0)));
        return {};
    };
    function("clearInterval", clear);
    function("clearTimeout", clear);
}

} // namespace avm1::builtins
