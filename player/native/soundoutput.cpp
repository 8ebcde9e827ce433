#include "player/native/soundoutput.h"

#include <QAbstractEventDispatcher>
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QTimerEvent>

#include <algorithm>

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
    m_sink = std::make_unique<QAudioSink>(device, format);
    m_sink->setBufferSize(rate * bufferMilliseconds / 1000 * bytesPerFrame);
    m_io = m_sink->start();
    if (!m_io || m_sink->error() != QAudio::NoError) {
        m_io = nullptr;
        m_sink.reset();
        return;
    }
    QCoreApplication::instance()->installEventFilter(this);
}

SoundOutput::~SoundOutput()
{
    if (m_sink) {
        m_sink->reset();
        m_sink->stop();
    }
}

bool SoundOutput::stillOpen()
{
    if (m_io && m_sink->state() == QAudio::StoppedState)
        m_io = nullptr;
    return isOpen();
}

// Qt's PulseAudio sink ticks a 20 ms timer even when it is written to, where the tick does nothing
// but wake this thread fifty times a second. Its first tick moves the timer an hour on: the timer
// stays registered, so that the sink stops it without a warning, and a resume starts a new one.
bool SoundOutput::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Timer && watched->inherits("QPlatformAudioSink") && watched->thread() == thread()) {
        QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
        const int timer = static_cast<QTimerEvent *>(event)->timerId();
        if (dispatcher && dispatcher->unregisterTimer(timer)) {
            constexpr int hour = 3600 * 1000;
            dispatcher->registerTimer(timer, hour, Qt::VeryCoarseTimer, watched);
        }
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void SoundOutput::write(const std::vector<qint16> &samples)
{
    if (!stillOpen() || samples.empty())
        return;
    m_queue.append(reinterpret_cast<const char *>(samples.data()), qsizetype(samples.size() * sizeof(qint16)));
    m_written += qint64(samples.size() / 2);
    pump();
    if (m_queue.size() > mostQueuedBytes)
        m_queue.remove(0, (m_queue.size() - mostQueuedBytes) / bytesPerFrame * bytesPerFrame);
}

void SoundOutput::pump()
{
    if (!stillOpen() || m_queue.isEmpty() || m_sink->state() == QAudio::SuspendedState)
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
    if (!isOpen() || m_sink->state() == QAudio::StoppedState)
        return m_lastPlayed;
    // Qt's PulseAudio sink counts the time the server has played, its own latency included.
    m_lastPlayed = std::max(m_lastPlayed, m_sink->processedUSecs() * rate / 1000000);
    return m_lastPlayed;
}

void SoundOutput::pause()
{
    if (stillOpen())
        m_sink->suspend();
}

void SoundOutput::resume()
{
    if (stillOpen()) {
        m_sink->resume();
        pump();
    }
}

} // namespace player
