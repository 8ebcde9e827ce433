#pragma once

#include "playback/timelinedata.h"

#include <QByteArrayView>

#include <optional>
#include <vector>

namespace playback {

// The clip events of CLIPACTIONS as the format's flag bits (SWF 6 and later; SWF 5 has the low 16).
enum ClipEvent : quint32 {
    ClipLoad = 0x1,
    ClipEnterFrame = 0x2,
    ClipUnload = 0x4,
    ClipMouseMove = 0x8,
    ClipMouseDown = 0x10,
    ClipMouseUp = 0x20,
    ClipKeyDown = 0x40,
    ClipKeyUp = 0x80,
    ClipData = 0x100,
    ClipInitialize = 0x200,
    ClipPress = 0x400,
    ClipRelease = 0x800,
    ClipReleaseOutside = 0x1000,
    ClipRollOver = 0x2000,
    ClipRollOut = 0x4000,
    ClipDragOver = 0x8000,
    ClipDragOut = 0x10000,
    ClipKeyPress = 0x20000,
    ClipConstruct = 0x40000,
};

// The handlers of a PlaceObject2/3 CLIPACTIONS record; null when it is damaged. SWF 5 stores the
// event flags in 16 bits, later versions in 32.
std::optional<std::vector<ClipEventHandler>> parseClipActions(QByteArrayView raw, int swfVersion);

} // namespace playback
