// String actions. The multibyte forms count and cut in the same UTF-16 units as the plain ones; only the
// character codes read and make characters beyond 0xffff.

#include "avm1/interpreter.h"

#include <cmath>

namespace avm1 {

// Costs one step for each full 16 UTF-16 units of the result, so joins shorter than that are
// charged zero. Nothing is pushed when either check refuses.
void Interpreter::pushJoined(QString text)
{
    if (m_machine.chargeSteps(quint64(text.size()) / 16) && m_machine.checkStringSize(text.size()))
        pushValue(std::move(text));
}

void Interpreter::doStringLength(Step &) { pushValue(double(m_machine.toString(pop()).size())); }

void Interpreter::doStringExtract(Step &)
{
    Machine &m = m_machine;
    // The operands come off in reverse: the count lies on top, then the index, then the text.
    const double count = m.toNumber(pop());
    const double index = m.toNumber(pop());
    const QString text = m.toString(pop());
    // The index is 1-based, and NaN or anything below 1 starts at the first unit. Capping at 1e9
    // keeps the cast in range. Index 2 and count 3 cut "ell" from "hello".
    const qsizetype start = std::isnan(index) || index < 1 ? 0 : qsizetype(std::min(index - 1, 1e9));
    const qsizetype length = std::isnan(count) || count < 0 ? text.size() : qsizetype(std::min(count, 1e9));
    pushValue(text.mid(start, length));
}

void Interpreter::doStringAdd(Step &)
{
    const QString b = m_machine.toString(pop());
    const QString a = m_machine.toString(pop());
    pushJoined(a + b);
}

void Interpreter::doCharToAscii(Step &step)
{
    const QString text = m_machine.toString(pop());
    if (text.isEmpty())
        pushValue(0);
    else if (step.action.code == quint8(ActionCode::MbCharToAscii) && text.size() > 1 && text[0].isHighSurrogate())
        pushValue(double(QChar::surrogateToUcs4(text[0], text[1])));
    else
        pushValue(double(text[0].unicode()));
}

void Interpreter::doAsciiToChar(Step &step)
{
    // The plain form keeps the low 16 bits, so 65601 gives "A" (65), while the multibyte form
    // makes that code a surrogate pair, two units long.
    const quint32 code = toUint32(m_machine.toNumber(pop()));
    if (step.action.code == quint8(ActionCode::MbAsciiToChar) && code > 0xffff && code <= 0x10ffff) {
        const char32_t character = code;
        pushValue(QString::fromUcs4(&character, 1));
    } else
        pushValue(QString(QChar(char16_t(code & 0xffff))));
}

void Interpreter::doToString(Step &) { pushValue(m_machine.toString(pop())); }

} // namespace avm1
