/*
 * A background thread reads the FIFO and stores each read as a block of samples stamped with its
 * arrival time. The queries run on the caller's thread and work out the time of a single sample
 * from its block's stamp and its position. The mutex guards the block list, which both sides use.
 */
#include "tests/support/pipesinkrecorder.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace testsupport {

PipeSinkRecorder::PipeSinkRecorder(const QString &fifo)
{
    // Non-blocking, so that opening does not wait for a writer and the draining loop below ends
    // once the pipe is empty.
    m_fd = ::open(fifo.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK);
    if (m_fd < 0)
        return;
    fcntl(m_fd, F_SETPIPE_SZ, 4096);
    // What the server wrote before we came is not timed: drop it.
    char discard[65536];
    while (::read(m_fd, discard, sizeof discard) > 0) {
    }
    m_reader = std::thread([this] { read(); });
}

PipeSinkRecorder::~PipeSinkRecorder()
{
    // The flag must be set before the join, and the descriptor closed after it, since the thread
    // still uses it. The 50 ms poll timeout lets a silent pipe notice the flag.
    m_stop = true;
    if (m_reader.joinable())
        m_reader.join();
    if (m_fd >= 0)
        ::close(m_fd);
}

void PipeSinkRecorder::read()
{
    std::vector<char> pending;
    char buffer[8192];
    while (!m_stop) {
        pollfd ready{m_fd, POLLIN, 0};
        if (poll(&ready, 1, 50) <= 0)
            continue;
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got <= 0)
            continue;
        const Clock::time_point now = Clock::now();
        pending.insert(pending.end(), buffer, buffer + got);
        // A stereo frame takes 4 bytes and a read may split one: of 10 pending bytes, 8 become
        // four samples and 2 wait for the next read.
        const std::size_t whole = pending.size() / 4 * 4;
        Block block{now, std::vector<qint16>(whole / 2)};
        std::copy_n(pending.data(), whole, reinterpret_cast<char *>(block.samples.data()));
        pending.erase(pending.begin(), pending.begin() + std::ptrdiff_t(whole));
        const std::lock_guard lock(m_mutex);
        m_blocks.push_back(std::move(block));
    }
}

PipeSinkRecorder::Clock::time_point PipeSinkRecorder::sampleTime(const Block &block, std::size_t frame)
{
    // Frame 441 lies 10 ms after the block's start.
    return block.time + std::chrono::nanoseconds(qint64(frame) * 1000000000 / 44100);
}

std::optional<PipeSinkRecorder::Clock::time_point> PipeSinkRecorder::firstLoud(Clock::time_point after, int level) const
{
    const std::lock_guard lock(m_mutex);
    for (const Block &block : m_blocks) {
        for (std::size_t i = 0; i < block.samples.size(); ++i) {
            // Channels alternate, so samples 6 and 7 both belong to frame 3.
            if (std::abs(int(block.samples[i])) >= level && sampleTime(block, i / 2) > after)
                return sampleTime(block, i / 2);
        }
    }
    return std::nullopt;
}

std::optional<int> PipeSinkRecorder::loudest(Clock::time_point from, Clock::time_point to) const
{
    const std::lock_guard lock(m_mutex);
    // Waits for a block that starts at or after `to`, which shows that the reading has passed the
    // whole span.
    if (m_blocks.empty() || m_blocks.back().time < to)
        return std::nullopt;
    int loudest = 0;
    for (const Block &block : m_blocks) {
        for (std::size_t i = 0; i < block.samples.size(); ++i) {
            const Clock::time_point t = sampleTime(block, i / 2);
            if (t >= from && t < to)
                loudest = std::max(loudest, std::abs(int(block.samples[i])));
        }
    }
    return loudest;
}

} // namespace testsupport
