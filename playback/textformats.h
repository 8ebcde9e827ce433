#pragma once

namespace avm1 {
class Machine;
class Object;
} // namespace avm1

namespace playback {

struct EditTextData;

// A field's format as a script's TextFormat object, and a TextFormat's set values applied to a field.
avm1::Object *textFormatOf(avm1::Machine &machine, const EditTextData &data);
// Every value null, as Flash gives for a range of no text.
avm1::Object *emptyTextFormat(avm1::Machine &machine);
void applyTextFormat(avm1::Machine &machine, avm1::Object *format, EditTextData &data);

} // namespace playback
