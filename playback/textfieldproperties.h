#pragma once

#include "avm1/value.h"

#include <span>

namespace avm1 {
class Machine;
}

namespace playback {

struct EditTextData;

// A text field's settings that scripts read and write as properties, each on the field's definition.
struct TextFieldProperty
{
    const char *name;
    avm1::Value (*get)(avm1::Machine &machine, const EditTextData &data);
    void (*set)(avm1::Machine &machine, EditTextData &data, const avm1::Value &value);
};

std::span<const TextFieldProperty> textFieldProperties();

} // namespace playback
