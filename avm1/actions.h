#pragma once

#include "swf/action.h"

#include <QtGlobal>

namespace avm1 {

// The format layer defines the codes; the machine adds which of them it runs.
using ActionCode = swf::ActionCode;

// Whether the machine runs actions of this code; it skips any other as Flash does. The decision whether our
// engine plays a movie asks the same through scanActions().
bool isKnownAction(quint8 code);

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
