#pragma once

#include "playback/stagepainter.h"

#include <functional>

class QPoint;
class QWidget;

namespace player {

// What the viewer's menu shows checked.
struct ViewerState
{
    bool plays = false;
    playback::Quality quality = playback::Quality::High;
};

// What its entries do.
struct ViewerCommands
{
    std::function<void(bool plays)> setPlays;
    std::function<void()> rewind;
    std::function<void()> forward;
    std::function<void()> back;
    std::function<void(playback::Quality quality)> setQuality;
};

// Flash's menu for a viewer of our engine's picture, opened at `globalPos` over `owner` until the
// user chooses or leaves it; wherever the engine runs, the same entries.
void showViewerMenu(QWidget *owner, const QPoint &globalPos, const ViewerState &state, const ViewerCommands &commands);

} // namespace player
