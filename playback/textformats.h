#pragma once

#include <vector>

namespace avm1 {
class Machine;
class Object;
} // namespace avm1

namespace playback {

struct RunFormat;

// A TextFormat object with the values the formats share; the ones they differ in read null, and all
// of them without formats, as Flash gives for a range of no text.
avm1::Object *textFormatOf(avm1::Machine &machine, const std::vector<const RunFormat *> &formats);
// A TextFormat's set values applied to a format.
void applyTextFormat(avm1::Machine &machine, avm1::Object *format, RunFormat &target);

} // namespace playback
