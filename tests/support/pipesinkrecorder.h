#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace testsupport {

// Reads what a PulseAudio pipe sink writes (44100 Hz stereo s16) as it writes it, with the time of
// each sample on the steady clock. The FIFO's buffer is shrunk to one page, so that a block is read
// when the server writes it, which it does when the block starts to play.
class PipeSinkRecorder final
{
public:
    using Clock = std::chrono::steady_clock;

    explicit PipeSinkRecorder(const QString &fifo);
    ~PipeSinkRecorder();
    PipeSinkRecorder(const PipeSinkRecorder &) = delete;
    PipeSinkRecorder &operator=(const PipeSinkRecorder &) = delete;

    bool isOpen() const { return m_fd >= 0; }

    // The time of the first sample after `after` whose level reaches `level` on either channel.
    std::optional<Clock::time_point> firstLoud(Clock::time_point after, int level) const;
    // The loudest sample between the two times; empty when nothing was read for all of it yet.
    std::optional<int> loudest(Clock::time_point from, Clock::time_point to) const;

private:
    struct Block
    {
        Clock::time_point time;
        std::vector<qint16> samples;
    };

    void read();
    static Clock::time_point sampleTime(const Block &block, std::size_t frame);

    int m_fd = -1;
    std::atomic<bool> m_stop = false;
    mutable std::mutex m_mutex;
    std::vector<Block> m_blocks;
    std::thread m_reader;
};

} // namespace testsupport
