#pragma once

#include "playback/enginefailure.h"
#include "player/process/enginechannel.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <memory>

class QProcess;

namespace player {

// What a process is kept for between the hover and the click: the movie file's path, size and
// last modification, and the file itself, which another moved in its place is not.
struct MovieStamp
{
    QString path;
    qint64 size = 0;
    QDateTime modified;
    quint64 device = 0;
    quint64 inode = 0;

    bool operator==(const MovieStamp &) const = default;
};

MovieStamp stampOf(const QString &moviePath);

// The most writable memory our engine process may hold. The corpus movies our engine takes peak at
// 37 to 55 MB of it (15 movies, 4 s of play each at 800 x 600, measured as the process's data size);
// a movie that asks for twenty times that makes the process fail, which the player says, rather than
// take the machine's memory.
inline constexpr quint64 motorMemoryCeiling = quint64(1) << 30;
// How long the process may stay silent (it says it is alive every second, loading or playing)
// before it is taken for hung and killed.
inline constexpr int motorSilenceMs = 5000;

// The launcher's end of one of our engine processes: started for one movie, which it checks and
// loads at once, with the socket its pictures' memory comes over. A process that dies or goes
// silent is gone; its end closes the channel and reaps it.
class MotorProcess final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MotorProcess)

public:
    enum class Answer { None, Loaded, Refused, Gone };

    MotorProcess(const QString &program, const QString &moviePath);
    ~MotorProcess() override;

    const MovieStamp &stamp() const { return m_stamp; }
    const QString &program() const { return m_program; }
    Answer answer() const { return m_answer; }
    // Why our engine does not play the movie, once it answered so.
    const playback::EngineFailure &refusal() const { return m_refusal; }
    // Waits, the user's input held back, until the process has answered, died or gone silent.
    Answer waitForAnswer();

    void send(const QString &command, const QJsonObject &arguments = {});
    int pictureSocket() const { return m_socket; }
    qint64 processId() const;

signals:
    void answered();
    // A message after the answer.
    void arrived(const player::channel::Message &message);
    // The process died, or was killed for its silence.
    void gone();

private:
    void readMessages();
    void end(Answer answer);

    QString m_program;
    MovieStamp m_stamp;
    std::unique_ptr<QProcess> m_process;
    int m_socket = -1;
    QTimer m_watchdog;
    QByteArray m_pending;
    Answer m_answer = Answer::None;
    playback::EngineFailure m_refusal;
};

} // namespace player
