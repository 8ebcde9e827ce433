#pragma once

#include <QByteArray>
#include <QObject>

#include <memory>
#include <vector>

class QAudioSink;
class QIODevice;

namespace player {

// The movie's sound on the desktop's sound server: one 44100 Hz stereo 16-bit stream that the
// caller pushes mixed sound into, with a small buffer, so that the picture can follow what is heard.
class SoundOutput final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SoundOutput)

public:
    static constexpr int rate = 44100;

    // Opens the default output; without one (or when it refuses the format) isOpen() is false and
    // everything else does nothing.
    explicit SoundOutput(QObject *parent = nullptr);
    // Stops the sound at once, dropping what is buffered.
    ~SoundOutput() override;

    bool isOpen() const { return m_io != nullptr; }

    // Interleaved stereo frames, queued behind those written before.
    void write(const std::vector<qint16> &samples);
    // Hands queued sound to the server as far as its buffer takes it; call often.
    void pump();
    // Frames written since the output opened, and those heard so far (never going back).
    qint64 writtenFrames() const { return m_written; }
    qint64 playedFrames() const;

    void pause();
    void resume();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // False once Qt closed the output by itself (the sound server went away): what it handed us to
    // write into is gone then, and the movie goes on without sound.
    bool stillOpen();

    std::unique_ptr<QAudioSink> m_sink;
    QIODevice *m_io = nullptr;
    QByteArray m_queue;
    qint64 m_written = 0;
    qint64 m_sent = 0; // frames handed to the server
    mutable qint64 m_lastPlayed = 0;
};

} // namespace player
