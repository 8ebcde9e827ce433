#pragma once

#include "playback/displayobject.h"
#include "playback/timelinedata.h"

#include <map>
#include <utility>
#include <vector>

namespace playback {

// A frame entered during an advance that carries sound: its stream block or its sound starts.
struct SoundFrame
{
    const void *timeline = nullptr; // identifies the timeline instance whose stream the block continues
    const TimelineData *data = nullptr;
    int frame = 0;       // 1-based
    bool jumped = false; // entered by a goto or a loop, not from the frame before
};

// Plays one frame of a whole stage as Flash does: every timeline runs its display-list commands
// (the root first, then each sprite in depth order, sprites placed in this frame having run their
// first frame when placed), then the frame actions queued on the way run in order.
class TimelineRunner final
{
public:
    explicit TimelineRunner(const std::map<quint16, TimelineData> &sprites) : m_sprites(sprites) {}

    void advance(StageState &stage);
    // Moves the root timeline to `frame` between two frames, as a viewer's command does, and runs the
    // actions of the frames it enters.
    void gotoRootFrame(StageState &stage, int frame);
    // The sound frames entered since the last call, in the order entered.
    std::vector<SoundFrame> takeSoundFrames() { return std::exchange(m_soundFrames, {}); }

private:
    struct QueuedActions
    {
        TimelineState *target = nullptr; // null once the sprite left the stage
        const std::vector<FrameAction> *actions = nullptr;
    };

    void runFrame(TimelineState &timeline);
    void enterFrame(TimelineState &timeline, int frame);
    void gotoFrame(TimelineState &timeline, int frame);
    void place(TimelineState &timeline, const Placement &placement, int frame);
    void instantiate(TimelineState &timeline, const Placement &placement, int frame);
    void remove(TimelineState &timeline, int depth);
    void forgetActions(const TimelineState &timeline);
    void queueActions(TimelineState &timeline, int frame);
    void runActions();
    void runAction(TimelineState &timeline, const FrameAction &action);
    void noteSound(const TimelineState &timeline, int frame, bool jumped);

    const std::map<quint16, TimelineData> &m_sprites;
    std::vector<QueuedActions> m_queue;
    std::vector<SoundFrame> m_soundFrames;
    quint64 m_tick = 0;
};

} // namespace playback
