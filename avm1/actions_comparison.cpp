// Comparisons and logic. The SWF 4 forms compare numbers or strings and push 1 or 0 there; the SWF 5
// forms compare values as ActionScript does.

#include "avm1/interpreter.h"

#include <cmath>

namespace avm1 {

namespace {

Value lessThan(Machine &machine, const Value &a, const Value &b)
{
    if (a.isNumber() && b.isNumber()) {
        if (std::isnan(a.number()) || std::isnan(b.number()))
            return {};
        return a.number() < b.number();
    }
    // An object that stays an object makes the answer false, and the right one is not converted after a
    // left one that did; a clip counts as no number.
    const auto staysObject = [](const Value &value) {
        return value.isObject() && value.object()->kind() != Object::Kind::Clip;
    };
    const Value pa = machine.toPrimitiveNumber(a);
    if (staysObject(pa))
        return false;
    const Value pb = machine.toPrimitiveNumber(b);
    if (staysObject(pb))
        return false;
    if (pa.isString() && pb.isString())
        return pa.string() < pb.string();
    const double x = pa.isObject() ? std::nan("") : machine.toNumber(pa);
    const double y = pb.isObject() ? std::nan("") : machine.toNumber(pb);
    if (std::isnan(x) || std::isnan(y))
        return {};
    return x < y;
}

} // namespace

void Interpreter::doEquals(Step &)
{
    binary(&Machine::toNumber, [this](double a, double b) { return booleanResult(a == b); });
}

void Interpreter::doLess(Step &)
{
    numbersLeftFirst([this](double a, double b) { return booleanResult(a < b); });
}

void Interpreter::doAnd(Step &)
{
    binary(&Machine::toBoolean, [this](bool a, bool b) { return booleanResult(a && b); });
}

void Interpreter::doOr(Step &)
{
    binary(&Machine::toBoolean, [this](bool a, bool b) { return booleanResult(a || b); });
}

void Interpreter::doNot(Step &) { pushValue(booleanResult(!m_machine.toBoolean(pop()))); }

void Interpreter::doStringEquals(Step &)
{
    binary(&Machine::toString, [this](const QString &a, const QString &b) { return booleanResult(a == b); });
}

void Interpreter::doStringLess(Step &)
{
    binary(&Machine::toString, [this](const QString &a, const QString &b) { return booleanResult(a < b); });
}

void Interpreter::doStringGreater(Step &)
{
    binary(&Machine::toString, [this](const QString &a, const QString &b) { return booleanResult(a > b); });
}

void Interpreter::doLess2(Step &)
{
    binary([this](const Value &a, const Value &b) { return lessThan(m_machine, a, b); });
}

void Interpreter::doGreater(Step &)
{
    binary([this](const Value &a, const Value &b) { return lessThan(m_machine, b, a); });
}

void Interpreter::doEquals2(Step &)
{
    binary([this](const Value &a, const Value &b) { return booleanResult(m_machine.looseEquals(a, b)); });
}

void Interpreter::doStrictEquals(Step &)
{
    binary([this](const Value &a, const Value &b) { return booleanResult(m_machine.strictEquals(a, b)); });
}

} // namespace avm1
