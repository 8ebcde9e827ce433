/*
 * Settles at compile time which action codes the machine accepts and names the type tags of pushed
 * values. The codes themselves come from the format layer through an alias, so a byte read from a
 * movie and an entry of knownActions compare by the same number. isKnownAction answers for a raw
 * byte by searching that list, so a code counts as known only through its entry there; an entry
 * added without code that runs the action would make the answer untrue.
 */
#pragma once

#include "swf/action.h"

#include <QtGlobal>

namespace avm1 {

// The format layer defines the codes; the machine adds which of them it runs.
using ActionCode = swf::ActionCode;

// Every action the machine runs; any other code is skipped as Flash skips it. The decision whether
// our engine plays a movie reads the same list through scanActions().
// clang-format off
inline constexpr ActionCode knownActions[] = {
    ActionCode::End,
    ActionCode::NextFrame,
    ActionCode::PrevFrame,
    ActionCode::Play,
    ActionCode::Stop,
    ActionCode::ToggleQuality,
    ActionCode::StopSounds,
    ActionCode::Add,
    ActionCode::Subtract,
    ActionCode::Multiply,
    ActionCode::Divide,
    ActionCode::Equals,
    ActionCode::Less,
    ActionCode::And,
    ActionCode::Or,
    ActionCode::Not,
    ActionCode::StringEquals,
    ActionCode::StringLength,
    ActionCode::StringExtract,
    ActionCode::Pop,
    ActionCode::ToInteger,
    ActionCode::GetVariable,
    ActionCode::SetVariable,
    ActionCode::SetTarget2,
    ActionCode::StringAdd,
    ActionCode::GetProperty,
    ActionCode::SetProperty,
    ActionCode::CloneSprite,
    ActionCode::RemoveSprite,
    ActionCode::Trace,
    ActionCode::StartDrag,
    ActionCode::EndDrag,
    ActionCode::StringLess,
    ActionCode::Throw,
    ActionCode::CastOp,
    ActionCode::ImplementsOp,
    ActionCode::RandomNumber,
    ActionCode::MbStringLength,
    ActionCode::CharToAscii,
    ActionCode::AsciiToChar,
    ActionCode::GetTime,
    ActionCode::MbStringExtract,
    ActionCode::MbCharToAscii,
    ActionCode::MbAsciiToChar,
    ActionCode::Delete,
    ActionCode::Delete2,
    ActionCode::DefineLocal,
    ActionCode::CallFunction,
    ActionCode::Return,
    ActionCode::Modulo,
    ActionCode::NewObject,
    ActionCode::DefineLocal2,
    ActionCode::InitArray,
    ActionCode::InitObject,
    ActionCode::TypeOf,
    ActionCode::TargetPath,
    ActionCode::Enumerate,
    ActionCode::Add2,
    ActionCode::Less2,
    ActionCode::Equals2,
    ActionCode::ToNumber,
    ActionCode::ToString,
    ActionCode::PushDuplicate,
    ActionCode::StackSwap,
    ActionCode::GetMember,
    ActionCode::SetMember,
    ActionCode::Increment,
    ActionCode::Decrement,
    ActionCode::CallMethod,
    ActionCode::NewMethod,
    ActionCode::InstanceOf,
    ActionCode::Enumerate2,
    ActionCode::BitAnd,
    ActionCode::BitOr,
    ActionCode::BitXor,
    ActionCode::BitLShift,
    ActionCode::BitRShift,
    ActionCode::BitURShift,
    ActionCode::StrictEquals,
    ActionCode::Greater,
    ActionCode::StringGreater,
    ActionCode::Extends,
    ActionCode::GotoFrame,
    ActionCode::GetUrl,
    ActionCode::StoreRegister,
    ActionCode::ConstantPool,
    ActionCode::WaitForFrame,
    ActionCode::SetTarget,
    ActionCode::GotoLabel,
    ActionCode::WaitForFrame2,
    ActionCode::DefineFunction2,
    ActionCode::Try,
    ActionCode::With,
    ActionCode::Push,
    ActionCode::Jump,
    ActionCode::GetUrl2,
    ActionCode::DefineFunction,
    ActionCode::If,
    ActionCode::Call,
    ActionCode::GotoFrame2,
};
// clang-format on

constexpr bool isKnownAction(quint8 code)
{
    // The entries are narrowed to a byte, not the byte turned into an ActionCode, so values with
    // no enumerator can be asked about too. The list is searched from the start and needs no
    // order; a duplicate would change nothing.
    for (ActionCode known : knownActions)
        if (quint8(known) == code)
            return true;
    return false;
}

// Push value types.
enum class PushType : quint8 {
    // These numbers are the type bytes stored in the movie's Push data, so they are fixed by the
    // file format and must not be renumbered.
    String = 0,
    Float = 1,
    Null = 2,
    Undefined = 3,
    Register = 4,
    Boolean = 5,
    Double = 6,
    Integer = 7,
    // Both constant forms hold an index into the constant pool, in one byte or in two.
    Constant8 = 8,
    Constant16 = 9,
};

} // namespace avm1
