#pragma once

#include "avm1/value.h"

#include <span>

namespace playback {

struct EditTextData;
struct TextLayout;

// A field's measures of its laid-out text, in pixels, and the scroll positions kept within them.
struct TextMeasure
{
    const char *name;
    avm1::Value (*get)(const EditTextData &data, const TextLayout &layout);
    // Null for the measures scripts only read.
    void (*set)(EditTextData &data, const TextLayout &layout, double value);
};

std::span<const TextMeasure> textMeasures();

// The text's style as one run: the field's font, size, spacing and paragraph settings.
struct TextStyle;
TextStyle styleOf(const EditTextData &data);

} // namespace playback
