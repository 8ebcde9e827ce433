/*
 * Converts between numbers and the text scripts see, and wraps numbers to 32-bit integers. Both
 * string readers let scanDecimal find where a number ends and hand just that stretch to
 * parseScanned; stringToNumber tries the hex and octal forms first. In the other direction,
 * numberToString uses scaleByPowerOfTen to bring the value to one digit before the point, then
 * builds the text digit by digit. The functions share no mutable state.
 */
#include "avm1/value.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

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
    // Digits on either side of the point will do, so "5." and ".5" pass while "." and "+" fail.
    if (digits == 0)
        return -1;
    if (i < text.size() && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        // The exponent is taken only if a digit follows. In "1.5e+" the scan ends at 3, after
        // "1.5", and the "e+" is left to the caller.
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
        // A letter counts from 10, so 'f' is 15; the 99 makes signs and other low characters fail
        // the radix test.
        const int digit =
            c.isDigit() ? c.digitValue() : (c.toLower().unicode() >= 'a' ? c.toLower().unicode() - 'a' + 10 : 99);
        if (digit < 0 || digit >= radix)
            return std::numeric_limits<double>::quiet_NaN();
        // Unsigned overflow wraps by definition where signed overflow would be undefined.
        // "FFFFFFFF" in radix 16 gives 4294967295 here, which the return turns into -1.
        result = result * quint32(radix) + quint32(digit);
    }
    return double(qint32(result));
}

} // namespace

// Flash scales by powers of ten built from binary powers, multiplying or dividing; the rounding errors of
// that are part of what it prints (Number.MAX_VALUE ends in ...231, not ...232).
double scaleByPowerOfTen(double value, int exponent)
{
    double power = 10;
    // One bit of the exponent is used per round while power is squared: -5 is binary 101, so the
    // value is divided by 10 and then by 10000. Negating as unsigned keeps even the lowest int
    // defined.
    for (unsigned remaining = exponent < 0 ? 0u - unsigned(exponent) : unsigned(exponent); remaining;
         remaining >>= 1, power *= power)
        if (remaining & 1)
            value = exponent > 0 ? value * power : value / power;
    return value;
}

QString numberToString(double number)
{
    if (std::isnan(number))
        return QStringLiteral("NaN");
    if (std::isinf(number))
        return number > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (number == 0)
        return QStringLiteral("0");
    // Whole numbers in the 32-bit range print exactly and skip the digit loop; the range test must
    // come before the cast.
    if (number >= -2147483648.0 && number <= 2147483647.0 && number == std::trunc(number))
        return QString::number(qint32(number));

    // The player's own digit loop: scale into [1, 10), peel off digits by multiplying by ten, round on the
    // digit after the last one shown. Its quirks (a lost carry in exponent form) are what movies print.
    const bool negative = number < 0;
    const double magnitude = std::fabs(number);
    int binaryExponent = 0;
    std::frexp(magnitude, &binaryExponent);
    // An estimate from the binary exponent, corrected below. For 8.5 it is round(3 * 0.301) = 1,
    // which scales to 0.85, so the exponent drops to 0 and the mantissa becomes 8.5.
    int exponent = int(std::round((binaryExponent - 1) * 0.301029995663981));
    double mantissa = scaleByPowerOfTen(magnitude, -exponent);
    if (mantissa < 1)
        mantissa = scaleByPowerOfTen(magnitude, -(--exponent));
    if (mantissa >= 10)
        mantissa = scaleByPowerOfTen(magnitude, -(++exponent));
    // Each call uses up one digit of the mantissa, so every branch below must draw exactly 15
    // before the rounding step draws the next. The clamp keeps the result a digit if rounding
    // errors push the mantissa out of range.
    const auto nextDigit = [&mantissa] {
        const int digit = std::clamp(int(mantissa), 0, 9);
        mantissa = (mantissa - digit) * 10;
        return char('0' + digit);
    };

    std::string text;
    text.reserve(32);
    if (negative)
        text.push_back('-');
    // Fixed forms start with a spare 0 that a carry (9.99... to 10) can turn into a 1.
    if (exponent >= significantDigits) {
        text += nextDigit();
        text += '.';
        for (int i = 1; i < significantDigits; ++i)
            text += nextDigit();
    } else if (exponent >= 0) {
        text += '0';
        for (int i = 0; i <= exponent; ++i)
            text += nextDigit();
        text += '.';
        for (int i = exponent + 1; i < significantDigits; ++i)
            text += nextDigit();
        // Zero means no exponent suffix below. It can only be set here, after the loops that still
        // count with the real exponent.
        exponent = 0;
    } else if (exponent >= -5) {
        // One zero is the spare, the other is printed: 0.05 has exponent -2 and becomes "00." +
        // "0" + "5...", later cut to "0.05".
        text.append(2, '0');
        text.push_back('.');
        text.append(size_t(-exponent - 1), '0');
        for (int i = 0; i < significantDigits; ++i)
            text += nextDigit();
        exponent = 0;
    } else {
        text += '0';
        text += nextDigit();
        text += '.';
        for (int i = 1; i < significantDigits; ++i)
            text += nextDigit();
    }

    if (nextDigit() >= '5') {
        // The carry runs from the right through the nines. The point and the minus sign sort below
        // '0', so they are stepped over.
        for (auto it = text.rbegin(); it != text.rend(); ++it) {
            if (*it == '9')
                *it = '0';
            else if (*it >= '0') {
                ++*it;
                break;
            }
        }
    }
    // The point stops this loop, so zeros of the integer part survive: "03000000000.00000" ends as
    // "03000000000".
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();

    if (exponent != 0) {
        text.erase(0, text.find_first_not_of('0') == std::string::npos ? text.size() : text.find_first_not_of('0'));
        if (text.empty()) {
            text.push_back('1');
            ++exponent;
        } else if (text.find_last_not_of('0') == 0) {
            // A carry can leave a digit with zeros behind it: 9.99... with exponent -7 rounds to
            // "10", which becomes "1" with exponent -6.
            exponent += int(text.size()) - 1;
            text.resize(1);
        }
        text.push_back('e');
        if (exponent >= 0)
            text.push_back('+');
        text.append(std::to_string(exponent));
    }

    // Drop the spare leading 0 when no carry used it.
    const size_t first = negative ? 1 : 0;
    size_t start = 0;
    if (text.size() > first + 1 && text[first] == '0' && text[first + 1] != '.') {
        // The sign moves over the spare zero, so "-01.5" is returned from its second character as
        // "-1.5".
        if (negative)
            text[first] = '-';
        start = 1;
    }
    return QString::fromLatin1(text.data() + start, qsizetype(text.size() - start));
}

double stringToNumber(QStringView text, int swfVersion)
{
    // Hex and octal only where the text starts with them: " 010" is ten.
    if (swfVersion >= 6) {
        if (text.size() >= 2 && text[0] == QLatin1Char('0') &&
            (text[1] == QLatin1Char('x') || text[1] == QLatin1Char('X')))
            return parseWrappedInteger(text.mid(2), 16);
        // The sign is set aside because parseWrappedInteger rejects it: "-010" gives -8. One digit
        // of 8 or 9 makes the text decimal, so "08" is 8.
        const QStringView unsignedPart =
            text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+')) ? text.mid(1) : text;
        if (unsignedPart.size() > 1 && unsignedPart[0] == QLatin1Char('0')) {
            bool octal = true;
            for (QChar c : unsignedPart)
                octal = octal && c >= QLatin1Char('0') && c <= QLatin1Char('7');
            if (octal) {
                const double magnitude = parseWrappedInteger(unsignedPart, 8);
                return text.startsWith(QLatin1Char('-')) ? -magnitude : magnitude;
            }
        }
    }
    const QStringView rest = text.mid(skipWhitespace(text, 0));
    const qsizetype end = scanDecimal(rest, 0);
    const bool strict = swfVersion >= 5;
    // From version 5 the number must fill the rest of the text, and "12abc" is NaN; before that it
    // is 12, and text without a number is 0.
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
    // fmod keeps the sign of its first operand, so -1 stays -1 and becomes 4294967295 below. The
    // sum is then within 0 to 2^32 - 1, where the casts are well defined; toInt32 reads the same
    // bits as -1.
    const double wrapped = std::fmod(std::trunc(number), 4294967296.0);
    return quint32(qint64(wrapped < 0 ? wrapped + 4294967296.0 : wrapped));
}

} // namespace avm1
