#pragma once

#include "avm1/value.h"

#include <span>

namespace playback {

struct EditTextData;
struct TextLayout;
class FontLibrary;

// A field's measures of its laid-out text, in pixels, and the scroll positions kept within them.
struct TextMeasure
{
    const char *name;
    avm1::Value (*get)(const EditTextData &data, const TextLayout &layout);
    // Null for the measures scripts only read.
    void (*set)(EditTextData &data, const TextLayout &layout, double value);
};

std::span<const TextMeasure> textMeasures();

// A field's text laid out in its width inside Flash's 2-pixel gutter, with the movie's font of each
// run's name where the field embeds its fonts, with the desktop's otherwise.
TextLayout layOutField(const EditTextData &data, const QString &text, const FontLibrary &fonts, int swfVersion);

// A run's format as the layout takes it.
struct RunFormat;
struct TextStyle;
TextStyle styleOf(const RunFormat &format);

} // namespace playback
