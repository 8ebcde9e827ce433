#include "avm1/value.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace avm1 {

namespace {

constexpr int significantDigits = 15;

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

qsizetype skipWhitespace(QStringView text, qsizetype i)
{
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t') ||
                               text[i] == QLatin1Char('\n') || text[i] == QLatin1Char('\r')))
        ++i;
    return i;
}

// Reads [sign] digits [. digits] [e [sign] digits] from i; returns the end, or -1 without digits.
qsizetype scanDecimal(QStringView text, qsizetype i)
{
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    qsizetype digits = 0;
    while (i < text.size() && isDigit(text[i]))
        ++i, ++digits;
    if (i < text.size() && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < text.size() && isDigit(text[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return -1;
    if (i < text.size() && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        if (j < text.size() && (text[j] == QLatin1Char('+') || text[j] == QLatin1Char('-')))
            ++j;
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j]))
                ++j;
            i = j;
        }
    }
    return i;
}

double parseScanned(QStringView text)
{
    bool ok = false;
    const double value = text.toString().toDouble(&ok);
    return ok ? value : std::numeric_limits<double>::quiet_NaN();
}

// Integers in a radix, wrapping to 32 bits as Flash does; NaN on any other character.
double parseWrappedInteger(QStringView text, int radix)
{
    if (text.isEmpty())
        return std::numeric_limits<double>::quiet_NaN();
    quint32 result = 0;
    for (QChar c : text) {
        const int digit =
            c.isDigit() ? c.digitValue() : (c.toLower().unicode() >= 'a' ? c.toLower().unicode() - 'a' + 10 : 99);
        if (digit < 0 || digit >= radix)
            return std::numeric_limits<double>::quiet_NaN();
        result = result * quint32(radix) + quint32(digit);
    }
    return double(qint32(result));
}

} // namespace

QString numberToString(double number)
{
    if (std::isnan(number))
        return QStringLiteral("NaN");
    if (std::isinf(number))
        return number > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (number == 0)
        return QStringLiteral("0");
    if (number >= -2147483648.0 && number <= 2147483647.0 && number == std::trunc(number))
        return QString::number(qint32(number));

    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.*e", significantDigits - 1, std::fabs(number));
    // buffer is d.dddddddddddddde±xx
    QString digits;
    for (const char *p = buffer; *p && *p != 'e'; ++p)
        if (*p != '.')
            digits += QLatin1Char(*p);
    const int exponent = std::atoi(std::strchr(buffer, 'e') + 1);
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);

    QString text = number < 0 ? QStringLiteral("-") : QString();
    if (exponent >= significantDigits || exponent < -5) {
        text += digits.left(1);
        if (digits.size() > 1)
            text += QLatin1Char('.') + digits.mid(1);
        text += QLatin1Char('e') + QString(exponent >= 0 ? QStringLiteral("+") : QString()) + QString::number(exponent);
    } else if (exponent < 0) {
        text += QStringLiteral("0.") + QString(-exponent - 1, QLatin1Char('0')) + digits;
    } else if (digits.size() <= exponent + 1) {
        text += digits + QString(exponent + 1 - digits.size(), QLatin1Char('0'));
    } else {
        text += digits.left(exponent + 1) + QLatin1Char('.') + digits.mid(exponent + 1);
    }
    return text;
}

double stringToNumber(QStringView text, int swfVersion)
{
    const qsizetype start = skipWhitespace(text, 0);
    QStringView rest = text.mid(start);
    if (swfVersion >= 6) {
        if (rest.size() >= 2 && rest[0] == QLatin1Char('0') &&
            (rest[1] == QLatin1Char('x') || rest[1] == QLatin1Char('X')))
            return parseWrappedInteger(rest.mid(2), 16);
        const QStringView unsignedPart =
            rest.startsWith(QLatin1Char('-')) || rest.startsWith(QLatin1Char('+')) ? rest.mid(1) : rest;
        if (unsignedPart.size() > 1 && unsignedPart[0] == QLatin1Char('0')) {
            bool octal = true;
            for (QChar c : unsignedPart)
                octal = octal && c >= QLatin1Char('0') && c <= QLatin1Char('7');
            if (octal) {
                const double magnitude = parseWrappedInteger(unsignedPart, 8);
                return rest.startsWith(QLatin1Char('-')) ? -magnitude : magnitude;
            }
        }
    }
    const qsizetype end = scanDecimal(rest, 0);
    const bool strict = swfVersion >= 5;
    if (end < 0 || (strict && end != rest.size()))
        return strict ? std::numeric_limits<double>::quiet_NaN() : (end < 0 ? 0.0 : parseScanned(rest.left(end)));
    return parseScanned(rest.left(end));
}

double parseFloatPrefix(QStringView text)
{
    const qsizetype start = skipWhitespace(text, 0);
    const qsizetype end = scanDecimal(text, start);
    if (end < 0)
        return std::numeric_limits<double>::quiet_NaN();
    return parseScanned(text.mid(start, end - start));
}

qint32 toInt32(double number) { return qint32(toUint32(number)); }

quint32 toUint32(double number)
{
    if (!std::isfinite(number))
        return 0;
    const double wrapped = std::fmod(std::trunc(number), 4294967296.0);
    return quint32(qint64(wrapped < 0 ? wrapped + 4294967296.0 : wrapped));
}

} // namespace avm1
