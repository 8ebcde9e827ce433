#include "player/soundoutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace player {

namespace {

constexpr int bytesPerFrame = 4;
// The server's buffer: small, so that what is heard is never far behind what the picture shows.
constexpr int bufferMilliseconds = 60;
// How far the sound handed to the server may run ahead of the sound heard. The server takes more
// than its buffer holds: a frame's sound goes out in one write rather than in pieces as the buffer
// drains, which wakes the server and our own threads far less often. What is heard is timed by the
// server's position, so the picture follows the sound as closely either way.
constexpr qint64 mostAheadFrames = qint64(SoundOutput::rate) * 150 / 1000;
// Sound waiting for room beyond this is dropped, oldest first: a server that plays slower than the
// movie's clock must not make the sound lag ever further behind.
constexpr qsizetype mostQueuedBytes = qsizetype(SoundOutput::rate) * bytesPerFrame * 300 / 1000;

} // namespace

// Qt's PulseAudio sink ticks a 20 ms timer on its thread even when it is written to, where the
// timer does nothing but wake the thread fifty times a second. The sink lives on this thread,
// which runs the calls made to the sink and no event loop, so the timer never fires. Writing and
// reading the clock stay on the caller's thread: the sink locks PulseAudio's own loop for them.
class SoundOutput::SinkThread final : public QThread
{
public:
    SinkThread() { start(); }
    ~SinkThread() override
    {
        {
            const std::lock_guard lock(m_mutex);
            m_quitting = true;
        }
        m_wake.notify_all();
        wait();
    }
    Q_DISABLE_COPY_MOVE(SinkThread)

    // Runs `call` on this thread and returns once it has.
    void call(const std::function<void()> &call)
    {
        std::unique_lock lock(m_mutex);
        m_call = &call;
        m_wake.notify_all();
        m_wake.wait(lock, [this] { return m_call == nullptr; });
    }

protected:
    void run() override
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_call != nullptr || m_quitting; });
            if (!m_call)
                return;
            (*m_call)();
            m_call = nullptr;
            m_wake.notify_all();
        }
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    const std::function<void()> *m_call = nullptr;
    bool m_quitting = false;
};

SoundOutput::SoundOutput(QObject *parent) : QObject(parent)
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return;
    QAudioFormat format;
    format.setSampleRate(rate);
    format.setChannelCount(2);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format))
        return;
    m_thread = std::make_unique<SinkThread>();
    m_thread->call([&] {
        m_sink = std::make_unique<QAudioSink>(device, format);
        m_sink->setBufferSize(rate * bufferMilliseconds / 1000 * bytesPerFrame);
        m_io = m_sink->start();
        if (!m_io || m_sink->error() != QAudio::NoError) {
            m_io = nullptr;
            m_sink.reset();
        }
    });
    if (!m_sink)
        m_thread.reset();
}

SoundOutput::~SoundOutput()
{
    if (m_sink) {
        m_thread->call([this] {
            m_sink->reset();
            m_sink->stop();
            m_sink.reset();
        });
    }
}

void SoundOutput::write(const std::vector<qint16> &samples)
{
    if (!isOpen() || samples.empty())
        return;
    m_queue.append(reinterpret_cast<const char *>(samples.data()), qsizetype(samples.size() * sizeof(qint16)));
    m_written += qint64(samples.size() / 2);
    pump();
    if (m_queue.size() > mostQueuedBytes)
        m_queue.remove(0, (m_queue.size() - mostQueuedBytes) / bytesPerFrame * bytesPerFrame);
}

void SoundOutput::pump()
{
    if (!isOpen() || m_queue.isEmpty() || m_paused)
        return;
    const qint64 ahead = m_sent - playedFrames();
    const qsizetype room = std::min<qsizetype>(qsizetype(mostAheadFrames - ahead) * bytesPerFrame, m_queue.size());
    if (room <= 0)
        return;
    const qint64 taken = m_io->write(m_queue.constData(), room) / bytesPerFrame * bytesPerFrame;
    if (taken > 0) {
        m_queue.remove(0, qsizetype(taken));
        m_sent += taken / bytesPerFrame;
    }
}

qint64 SoundOutput::playedFrames() const
{
    if (!isOpen())
        return 0;
    // Qt's PulseAudio sink counts the time the server has played, its own latency included.
    m_lastPlayed = std::max(m_lastPlayed, m_sink->processedUSecs() * rate / 1000000);
    return m_lastPlayed;
}

void SoundOutput::pause()
{
    if (isOpen() && !m_paused) {
        m_thread->call([this] { m_sink->suspend(); });
        m_paused = true;
    }
}

void SoundOutput::resume()
{
    if (isOpen() && m_paused) {
        m_thread->call([this] { m_sink->resume(); });
        m_paused = false;
        pump();
    }
}

} // namespace player
