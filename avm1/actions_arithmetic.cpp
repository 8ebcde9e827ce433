// Arithmetic, bit operations and numeric conversions.

#include "avm1/interpreter.h"

#include <cmath>
#include <functional>

namespace avm1 {

// Goes through numbersLeftFirst where doSubtract uses binary; doLess takes the same route.
void Interpreter::doAdd(Step &) { numbersLeftFirst(std::plus<double>()); }

void Interpreter::doSubtract(Step &) { binary(&Machine::toNumber, std::minus<double>()); }

void Interpreter::doMultiply(Step &) { binary(&Machine::toNumber, std::multiplies<double>()); }

void Interpreter::doDivide(Step &)
{
    binary(&Machine::toNumber, [this](double a, double b) {
        // b == 0 also matches -0. Before version 5 the answer is the text #ERROR#; from 5 on the
        // plain quotient stands, so 1 / 0 gives Infinity and 0 / 0 gives NaN.
        return b == 0 && m_version < 5 ? Value(QStringLiteral("#ERROR#")) : Value(a / b);
    });
}

void Interpreter::doModulo(Step &)
{
    // The result takes the sign of the dividend: -7 and 3 give -1. A zero divisor gives NaN.
    binary(&Machine::toNumber, [](double a, double b) { return std::fmod(a, b); });
}

void Interpreter::doAdd2(Step &)
{
    Machine &m = m_machine;
    const Value b = pop();
    const Value a = pop();
    // Two numbers need no conversion and are added at once.
    if (a.isNumber() && b.isNumber()) {
        pushValue(a.number() + b.number());
        return;
    }
    // Flash converts the right operand first; an operand whose valueOf gave an object is asked again,
    // left before right, for its text or its number.
    const Value pb = m.toPrimitive(b);
    const Value pa = m.toPrimitive(a);
    const Value &left = pa.isObject() ? a : pa;
    const Value &right = pb.isObject() ? b : pb;
    // One string among the primitives is enough to join text: 1 and "2" give "12".
    if (pa.isString() || pb.isString()) {
        // The left text gets its own statement because C++ leaves the order of the operands of +
        // open, and a conversion can run script code.
        const QString leftText = m.toString(left);
        pushJoined(leftText + m.toString(right));
    } else {
        const double leftNumber = m.toNumber(left);
        pushValue(leftNumber + m.toNumber(right));
    }
}

void Interpreter::doIncrement(Step &) { pushValue(m_machine.toNumber(pop()) + 1); }

void Interpreter::doDecrement(Step &) { pushValue(m_machine.toNumber(pop()) - 1); }

void Interpreter::doToInteger(Step &)
{
    const double number = m_machine.toNumber(pop());
    // Truncates toward zero, so -3.7 gives -3. NaN becomes 0, while an infinity stays as it is.
    pushValue(std::isnan(number) ? 0.0 : std::trunc(number));
}

void Interpreter::doToNumber(Step &) { pushValue(m_machine.toNumber(pop())); }

void Interpreter::doBitAnd(Step &)
{
    binary(&Machine::toInt32, [](qint32 a, qint32 b) { return double(a & b); });
}

void Interpreter::doBitOr(Step &)
{
    binary(&Machine::toInt32, [](qint32 a, qint32 b) { return double(a | b); });
}

void Interpreter::doBitXor(Step &)
{
    binary(&Machine::toInt32, [](qint32 a, qint32 b) { return double(a ^ b); });
}

void Interpreter::doBitLShift(Step &)
{
    // The count is taken modulo 32, so 1 shifted by 33 gives 2. Shifting as unsigned and casting
    // back lets bit 31 become the sign: 1 shifted by 31 gives -2147483648.
    binary(&Machine::toInt32, [](qint32 a, qint32 b) { return double(qint32(quint32(a) << (b & 31))); });
}

void Interpreter::doBitRShift(Step &)
{
    // Keeps the sign: -8 shifted by 1 gives -4.
    binary(&Machine::toInt32, [](qint32 a, qint32 b) { return double(a >> (b & 31)); });
}

void Interpreter::doBitURShift(Step &)
{
    // The result stays unsigned, so -1 shifted by 0 gives 4294967295, which a double holds
    // exactly.
    binary(&Machine::toInt32, [](qint32 a, qint32 b) { return double(quint32(a) >> (b & 31)); });
}

void Interpreter::doRandomNumber(Step &)
{
    const double maximum = m_machine.toNumber(pop());
    // The fraction of the maximum is dropped before scaling: with 3.9 and a random() of 0.5,
    // floor(0.5 * 3) gives 1. NaN, an infinity or anything below 1 gives 0 without asking for a
    // random number.
    pushValue(maximum >= 1 && std::isfinite(maximum) ? std::floor(m_machine.random() * std::floor(maximum)) : 0.0);
}

} // namespace avm1
