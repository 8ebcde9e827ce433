/*
 * Maps each possible action byte to the Interpreter member function that runs it, so dispatch is
 * one array lookup with no search. The table starts out filled with skipUnknown, and the listed
 * actions then overwrite their own slots. skipUnknown only counts the action in the machine, and
 * isKnownAction compares a slot with it, so one table decides both what runs and what counts as
 * known. Since the table is constinit, it is ready before any dynamic initialisation and does not
 * depend on the order in which other globals are set up.
 */
#include "avm1/actions.h"
#include "avm1/interpreter.h"

#include <utility>

namespace avm1 {

// Every action the machine runs, and the function that runs it; any other code is skipped. Codes of one
// family share their function.
constinit const std::array<Interpreter::Handler, 256> Interpreter::s_handlers = [] {
    // To add an action, add a row here; isKnownAction then reports it without further change. The
    // order of rows has no meaning, but a code listed twice silently keeps the later function.
    // Where two codes share a function, as CharToAscii and MbCharToAscii do, the function has to
    // look at step.action.code if they are to differ, which doCharToAscii does and doStringLength
    // does not. Every function here must have the Handler signature and take its operands from the
    // interpreter, since the table passes on nothing beyond the Step.
    const std::pair<ActionCode, Handler> actions[] = {
        {ActionCode::End, &Interpreter::doEnd},
        {ActionCode::NextFrame, &Interpreter::doNextFrame},
        {ActionCode::PrevFrame, &Interpreter::doPrevFrame},
        {ActionCode::Play, &Interpreter::doPlay},
        {ActionCode::Stop, &Interpreter::doStop},
        {ActionCode::ToggleQuality, &Interpreter::doToggleQuality},
        {ActionCode::StopSounds, &Interpreter::doStopSounds},
        {ActionCode::Add, &Interpreter::doAdd},
        {ActionCode::Subtract, &Interpreter::doSubtract},
        {ActionCode::Multiply, &Interpreter::doMultiply},
        {ActionCode::Divide, &Interpreter::doDivide},
        {ActionCode::Equals, &Interpreter::doEquals},
        {ActionCode::Less, &Interpreter::doLess},
        {ActionCode::And, &Interpreter::doAnd},
        {ActionCode::Or, &Interpreter::doOr},
        {ActionCode::Not, &Interpreter::doNot},
        {ActionCode::StringEquals, &Interpreter::doStringEquals},
        {ActionCode::StringLength, &Interpreter::doStringLength},
        {ActionCode::StringExtract, &Interpreter::doStringExtract},
        {ActionCode::Pop, &Interpreter::doPop},
        {ActionCode::ToInteger, &Interpreter::doToInteger},
        {ActionCode::GetVariable, &Interpreter::doGetVariable},
        {ActionCode::SetVariable, &Interpreter::doSetVariable},
        {ActionCode::SetTarget2, &Interpreter::doSetTarget2},
        {ActionCode::StringAdd, &Interpreter::doStringAdd},
        {ActionCode::GetProperty, &Interpreter::doGetProperty},
        {ActionCode::SetProperty, &Interpreter::doSetProperty},
        {ActionCode::CloneSprite, &Interpreter::doCloneSprite},
        {ActionCode::RemoveSprite, &Interpreter::doRemoveSprite},
        {ActionCode::Trace, &Interpreter::doTrace},
        {ActionCode::StartDrag, &Interpreter::doStartDrag},
        {ActionCode::EndDrag, &Interpreter::doEndDrag},
        {ActionCode::StringLess, &Interpreter::doStringLess},
        {ActionCode::Throw, &Interpreter::doThrow},
        {ActionCode::CastOp, &Interpreter::doCastOp},
        {ActionCode::ImplementsOp, &Interpreter::doImplementsOp},
        {ActionCode::RandomNumber, &Interpreter::doRandomNumber},
        {ActionCode::MbStringLength, &Interpreter::doStringLength},
        {ActionCode::CharToAscii, &Interpreter::doCharToAscii},
        {ActionCode::AsciiToChar, &Interpreter::doAsciiToChar},
        {ActionCode::GetTime, &Interpreter::doGetTime},
        {ActionCode::MbStringExtract, &Interpreter::doStringExtract},
        {ActionCode::MbCharToAscii, &Interpreter::doCharToAscii},
        {ActionCode::MbAsciiToChar, &Interpreter::doAsciiToChar},
        {ActionCode::Delete, &Interpreter::doDelete},
        {ActionCode::Delete2, &Interpreter::doDelete2},
        {ActionCode::DefineLocal, &Interpreter::doDefineLocal},
        {ActionCode::CallFunction, &Interpreter::doCallFunction},
        {ActionCode::Return, &Interpreter::doReturn},
        {ActionCode::Modulo, &Interpreter::doModulo},
        {ActionCode::NewObject, &Interpreter::doNewObject},
        {ActionCode::DefineLocal2, &Interpreter::doDefineLocal2},
        {ActionCode::InitArray, &Interpreter::doInitArray},
        {ActionCode::InitObject, &Interpreter::doInitObject},
        {ActionCode::TypeOf, &Interpreter::doTypeOf},
        {ActionCode::TargetPath, &Interpreter::doTargetPath},
        {ActionCode::Enumerate, &Interpreter::doEnumerate},
        {ActionCode::Add2, &Interpreter::doAdd2},
        {ActionCode::Less2, &Interpreter::doLess2},
        {ActionCode::Equals2, &Interpreter::doEquals2},
        {ActionCode::ToNumber, &Interpreter::doToNumber},
        {ActionCode::ToString, &Interpreter::doToString},
        {ActionCode::PushDuplicate, &Interpreter::doPushDuplicate},
        {ActionCode::StackSwap, &Interpreter::doStackSwap},
        {ActionCode::GetMember, &Interpreter::doGetMember},
        {ActionCode::SetMember, &Interpreter::doSetMember},
        {ActionCode::Increment, &Interpreter::doIncrement},
        {ActionCode::Decrement, &Interpreter::doDecrement},
        {ActionCode::CallMethod, &Interpreter::doCallMethod},
        {ActionCode::NewMethod, &Interpreter::doCallMethod},
        {ActionCode::InstanceOf, &Interpreter::doInstanceOf},
        {ActionCode::Enumerate2, &Interpreter::doEnumerate2},
        {ActionCode::BitAnd, &Interpreter::doBitAnd},
        {ActionCode::BitOr, &Interpreter::doBitOr},
        {ActionCode::BitXor, &Interpreter::doBitXor},
        {ActionCode::BitLShift, &Interpreter::doBitLShift},
        {ActionCode::BitRShift, &Interpreter::doBitRShift},
        {ActionCode::BitURShift, &Interpreter::doBitURShift},
        {ActionCode::StrictEquals, &Interpreter::doStrictEquals},
        {ActionCode::Greater, &Interpreter::doGreater},
        {ActionCode::StringGreater, &Interpreter::doStringGreater},
        {ActionCode::Extends, &Interpreter::doExtends},
        {ActionCode::GotoFrame, &Interpreter::doGotoFrame},
        {ActionCode::GetUrl, &Interpreter::doGetUrl},
        {ActionCode::StoreRegister, &Interpreter::doStoreRegister},
        {ActionCode::ConstantPool, &Interpreter::doConstantPool},
        {ActionCode::WaitForFrame, &Interpreter::doWaitForFrame},
        {ActionCode::SetTarget, &Interpreter::doSetTarget},
        {ActionCode::GotoLabel, &Interpreter::doGotoLabel},
        {ActionCode::WaitForFrame2, &Interpreter::doWaitForFrame},
        {ActionCode::DefineFunction2, &Interpreter::doDefineFunction},
        {ActionCode::Try, &Interpreter::doTry},
        {ActionCode::With, &Interpreter::doWith},
        {ActionCode::Push, &Interpreter::doPush},
        {ActionCode::Jump, &Interpreter::doJump},
        {ActionCode::GetUrl2, &Interpreter::doGetUrl2},
        {ActionCode::DefineFunction, &Interpreter::doDefineFunction},
        {ActionCode::If, &Interpreter::doIf},
        {ActionCode::Call, &Interpreter::doCall},
        {ActionCode::GotoFrame2, &Interpreter::doGotoFrame2},
    };
    // One slot for each value a quint8 can hold, so indexing with an action byte can't run past
    // the end and needs no range check.
    std::array<Handler, 256> table{};
    // This has to come before the rows are written, or it would wipe them out. Without it the
    // unlisted slots would hold null member pointers: calling one is undefined behaviour, and
    // isKnownAction would report those codes as known because null differs from skipUnknown.
    table.fill(&Interpreter::skipUnknown);
    // The enumerator's value is the slot number. It must fit in a byte, as the cast would wrap a
    // larger one onto another action's slot.
    for (const auto &[code, handler] : actions)
        table[quint8(code)] = handler;
    // constinit makes the compiler run this whole lambda, so whatever is added to it must stay
    // usable in a constant expression.
    return table;
}();

// Unknown actions are skipped, as Flash does.
void Interpreter::skipUnknown(Step &) { ++m_machine.m_skippedActions; }

// Takes any byte. A code that was listed with skipUnknown as its function would still count as
// unknown, because only the stored pointer is compared.
bool isKnownAction(quint8 code) { return Interpreter::s_handlers[code] != &Interpreter::skipUnknown; }

} // namespace avm1
