#include "player/native/frameclock.h"

#include <algorithm>
#include <cmath>

namespace player {

namespace {

// A frame rate outside this range is a damaged header; Flash played such movies at a usable pace.
constexpr double slowestFrameRate = 1;
constexpr double fastestFrameRate = 120;

// When the clock falls further behind than this (a stalled desktop, a debugger), it starts counting
// afresh instead of racing through the frames it missed.
constexpr std::int64_t mostFramesToCatchUp = 8;

// How far the sound written runs ahead of the sound heard: enough to keep the server fed, little
// enough that the next frame is run only after the one before is on screen. At least a frame and a
// little more, so that the clock wakes once a frame: to show a frame and run the next.
constexpr int leastSoundLeadMilliseconds = 45;
constexpr int soundLeadBeyondFrameMilliseconds = 5;
// The sound clock sleeps until the position heard reaches its next event, but looks at least this often.
constexpr std::int64_t soundClockMilliseconds = 100;
// A server that has heard nothing new for this long is stuck, and one that went away is gone: the
// steady clock takes over.
constexpr std::int64_t stuckSoundMilliseconds = 1000;

// The steady clock wakes twice a frame, so that a frame runs less than half a frame late.
int steadyWakeMilliseconds(double frameRate) { return std::max(1, int(std::floor(1000 / frameRate / 2))); }

void drawAfter(FrameClock::Plan &plan, int framesRun)
{
    if (plan.firstDrawn > plan.lastDrawn)
        plan.firstDrawn = framesRun;
    plan.lastDrawn = framesRun;
}

} // namespace

FrameClock::FrameClock(double frameRate, int soundRate, bool followsSound)
    : m_frameRate(
          std::clamp(std::isfinite(frameRate) ? frameRate : slowestFrameRate, slowestFrameRate, fastestFrameRate)),
      m_soundRate(soundRate),
      m_soundLead(std::int64_t(
          soundRate *
          std::max<double>(leastSoundLeadMilliseconds, 1000 / m_frameRate + soundLeadBeyondFrameMilliseconds) / 1000)),
      m_followsSound(followsSound),
      m_wakeMilliseconds(followsSound ? int(soundClockMilliseconds) : steadyWakeMilliseconds(m_frameRate))
{
}

void FrameClock::restart(TimePoint now)
{
    m_start = now;
    m_heardMoved = now;
    m_framesDue = 0;
}

FrameClock::Plan FrameClock::tick(const Reading &reading)
{
    return m_followsSound ? tickBySound(reading) : tickSteadily(reading.now);
}

FrameClock::Plan FrameClock::tickSteadily(TimePoint now)
{
    // The frames are counted from the clock, not from the wake-ups, so a late wake-up runs the
    // frames it missed and draws only the last of them.
    const auto due =
        std::int64_t(std::floor(double(std::chrono::nanoseconds(now - m_start).count()) * 1e-9 * m_frameRate));
    std::int64_t frames = due - m_framesDue;
    Plan plan;
    if (frames <= 0)
        return plan;
    if (frames > mostFramesToCatchUp) {
        restart(now);
        frames = 1;
        plan.wakeMilliseconds = m_wakeMilliseconds;
    } else {
        m_framesDue = due;
    }
    plan.framesToRun = int(frames);
    drawAfter(plan, plan.framesToRun);
    return plan;
}

FrameClock::Plan FrameClock::tickBySound(const Reading &reading)
{
    if (reading.heardFrames != m_lastHeard) {
        m_lastHeard = reading.heardFrames;
        m_heardMoved = reading.now;
    } else if (!reading.soundOpen ||
               std::chrono::duration_cast<std::chrono::milliseconds>(reading.now - m_heardMoved).count() >
                   stuckSoundMilliseconds) {
        return handOverToSteadyClock(reading.now);
    }
    const std::int64_t position = reading.heardPosition;
    const auto soundEndAfter = [&reading](int framesRun) {
        return reading.soundPositionAtFrame(reading.framesShown + framesRun);
    };
    Plan plan;
    while (plan.framesToRun < mostFramesToCatchUp && soundEndAfter(plan.framesToRun) - position < m_soundLead) {
        // A frame whose sound is over by now is not drawn; one still to come is drawn a little early.
        if (m_undrawn && position < soundEndAfter(plan.framesToRun))
            drawAfter(plan, plan.framesToRun);
        ++plan.framesToRun;
        m_undrawn = true;
    }
    const std::int64_t frameStart = soundEndAfter(plan.framesToRun - 1);
    if (m_undrawn && position >= frameStart) {
        m_undrawn = false;
        drawAfter(plan, plan.framesToRun);
    }
    const std::int64_t next = m_undrawn ? frameStart : soundEndAfter(plan.framesToRun) - m_soundLead;
    const std::int64_t wait = (next - position) * 1000 / m_soundRate;
    m_wakeMilliseconds = int(std::clamp<std::int64_t>(wait, 1, soundClockMilliseconds));
    plan.wakeMilliseconds = m_wakeMilliseconds;
    return plan;
}

FrameClock::Plan FrameClock::handOverToSteadyClock(TimePoint now)
{
    m_followsSound = false;
    m_wakeMilliseconds = steadyWakeMilliseconds(m_frameRate);
    restart(now);
    Plan plan;
    plan.wakeMilliseconds = m_wakeMilliseconds;
    return plan;
}

} // namespace player
