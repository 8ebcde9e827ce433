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

// A run's format as the layout takes it.
struct RunFormat;
struct TextStyle;
TextStyle styleOf(const RunFormat &format);

} // namespace playback
