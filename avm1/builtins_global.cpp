#include "avm1/builtins.h"
#include "avm1/machine.h"
#include "avm1/text.h"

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

Value parseInteger(Machine &m, Object *, Arguments args)
{
    const QString text = m.toString(argument(args, 0)).trimmed();
    int radix = args.size() > 1 ? m.toInt32(args[1]) : 0;
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negative = text[i++] == QLatin1Char('-');
    const bool hexPrefix = text.mid(i, 2).compare(QLatin1String("0x"), Qt::CaseInsensitive) == 0;
    if ((radix == 0 || radix == 16) && hexPrefix) {
        radix = 16;
        i += 2;
    } else if (radix == 0) {
        // A leading zero means octal when every digit allows it, as Flash reads it.
        const QStringView digits = QStringView(text).mid(i);
        bool octal = digits.size() > 1 && digits[0] == QLatin1Char('0');
        for (QChar c : digits)
            octal = octal && c >= QLatin1Char('0') && c <= QLatin1Char('7');
        radix = octal ? 8 : 10;
    }
    if (radix < 2 || radix > 36)
        return std::numeric_limits<double>::quiet_NaN();
    double result = 0;
    qsizetype digits = 0;
    for (; i < text.size(); ++i, ++digits) {
        const QChar c = text[i];
        int digit = hexValue(c);
        if (c.isLetter() && c.unicode() < 128)
            digit = c.toLower().unicode() - 'a' + 10;
        if (digit < 0 || digit >= radix)
            break;
        result = result * radix + digit;
    }
    if (digits == 0)
        return std::numeric_limits<double>::quiet_NaN();
    return negative ? -result : result;
}

Value setTimer(Machine &m, Arguments args, bool repeat)
{
    // setInterval(function, ms, args...) or setInterval(object, "method", ms, args...).
    if (args.size() < 2)
        return {};
    const Value first = args[0];
    const bool isMethod =
        !(first.object() && first.object()->kind() == Object::Kind::Function) && first.isObject() && args.size() >= 3;
    const size_t delayIndex = isMethod ? 2 : 1;
    const double delay = m.toNumber(args[delayIndex]);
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
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size(); ++i) {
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
    function("isNaN",
             [](Machine &m, Object *, Arguments args) -> Value { return std::isnan(m.toNumber(argument(args, 0))); });
    function("isFinite", [](Machine &m, Object *, Arguments args) -> Value {
        return std::isfinite(m.toNumber(argument(args, 0)));
    });
    function("setInterval", [](Machine &m, Object *, Arguments args) { return setTimer(m, args, true); });
    function("setTimeout", [](Machine &m, Object *, Arguments args) { return setTimer(m, args, false); });
    const auto clear = [](Machine &m, Object *, Arguments args) -> Value {
        m.removeTimer(m.toInt32(argument(args, 0)));
        return {};
    };
    function("clearInterval", clear);
    function("clearTimeout", clear);
}

} // namespace avm1::builtins
