#pragma once

#include "avm1/object.h"

namespace avm1 {
class Machine;
}

// The ECMAScript-side classes and global functions every movie gets; display classes come from the host.
namespace avm1::builtins {

void installObject(Machine &machine);
void installFunction(Machine &machine);
void installArray(Machine &machine, Object *prototype);
void installString(Machine &machine, Object *prototype);
void installNumberAndBoolean(Machine &machine, Object *numberPrototype, Object *booleanPrototype);
void installMath(Machine &machine);
void installDate(Machine &machine, Object *prototype);
void installError(Machine &machine);
void installGlobals(Machine &machine);
// XML and XMLNode; loading stays the host's.
void installXml(Machine &machine);
// ASnative, ASSetNative and ASSetNativeAccessor over the tables the other built-ins defined.
void installNativeTables(Machine &machine);

// escape() and unescape() as the global functions do them, in the running code's encoding.
QString escapeText(Machine &machine, const QString &text);
QString unescapeText(Machine &machine, const QString &text);

inline Value argument(Arguments arguments, size_t index)
{
    return index < arguments.size() ? arguments[index] : Value();
}

} // namespace avm1::builtins
