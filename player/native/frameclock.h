#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace player {

// When the native engine runs its frames and when it draws them. With stream sound the sound heard
// is the clock: a frame shows when its sound starts to be heard, a frame that comes too late runs
// without being drawn, and the sound never waits for the picture. Without stream sound, and once the
// sound server is stuck or gone, a steady clock runs the frames at the movie's frame rate.
// It knows neither the player nor the sound output: it is told what was heard and when, and answers
// what to do until the next wake-up.
class FrameClock final
{
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // What the clock is told when it wakes. The sound's part counts only while it follows the sound.
    struct Reading
    {
        TimePoint now{};
        std::int64_t heardFrames = 0;   // the sound output's frames heard, as it counts them
        bool soundOpen = true;          // false once the sound server went away
        std::int64_t heardPosition = 0; // the same moment in the movie's sound
        std::int64_t framesShown = 0;   // the player's frames played so far
        // Where the movie's sound stands once `frames` frames have been played.
        std::function<std::int64_t(std::int64_t frames)> soundPositionAtFrame{};
    };

    // Run framesToRun frames; the picture is drawn whenever the count of frames run so far lies in
    // firstDrawn..lastDrawn (0: before the first runs). A wake-up interval, when given, replaces the
    // one in force.
    struct Plan
    {
        int framesToRun = 0;
        int firstDrawn = 0;
        int lastDrawn = -1;
        std::optional<int> wakeMilliseconds;

        bool drawsAfter(int framesRun) const { return framesRun >= firstDrawn && framesRun <= lastDrawn; }
    };

    // frameRate as the movie's header gives it; soundRate in the movie sound's frames a second.
    FrameClock(double frameRate, int soundRate, bool followsSound);

    bool followsSound() const { return m_followsSound; }
    // The wake-up interval in force.
    int wakeMilliseconds() const { return m_wakeMilliseconds; }

    // Counts afresh from `now`: when the movie starts to play, and again after each halt.
    void restart(TimePoint now);
    // The player has played reading.framesShown frames; the view runs and draws what the plan says
    // before it asks again.
    Plan tick(const Reading &reading);

private:
    Plan tickSteadily(TimePoint now);
    Plan tickBySound(const Reading &reading);
    Plan handOverToSteadyClock(TimePoint now);

    double m_frameRate;
    int m_soundRate;
    std::int64_t m_soundLead;
    bool m_followsSound;
    int m_wakeMilliseconds;
    TimePoint m_start;
    std::int64_t m_framesDue = 0;
    bool m_undrawn = false; // the frame run last waits for its sound to be heard
    std::int64_t m_lastHeard = -1;
    TimePoint m_heardMoved;
};

} // namespace player
