// Feeds swfframes' input file reader random files. An error is one line and leaves no events; an
// accepted file gives only events whose fields hold what their kind needs.

#include "tools/swfframes/inputscript.h"

#include <QByteArray>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bool holdsWhatItsKindNeeds(const swfframes::InputEvent &event)
{
    using Kind = swfframes::InputEvent::Kind;
    switch (event.kind) {
    case Kind::MouseMove:
    case Kind::MouseDown:
    case Kind::MouseUp:
        return std::isfinite(event.position.x()) && std::isfinite(event.position.y());
    case Kind::KeyDown:
    case Kind::KeyUp:
        return !event.key.isEmpty() && event.keyCode >= 0 && event.keyCode < 256 && event.ascii >= 0 &&
               event.ascii < 128;
    case Kind::TextInput:
    case Kind::TextControl:
        return !event.text.isEmpty();
    default:
        return true;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const swfframes::ParsedInput parsed =
        swfframes::parseInputScript(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!parsed.error.isEmpty()) {
        if (parsed.error.contains(QLatin1Char('\n')) || !parsed.script.batches.empty())
            std::abort();
        return 0;
    }
    for (const auto &batch : parsed.script.batches) {
        for (const swfframes::InputEvent &event : batch) {
            if (!holdsWhatItsKindNeeds(event))
                std::abort();
        }
    }
    return 0;
}
