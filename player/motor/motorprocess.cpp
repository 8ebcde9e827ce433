/*
 * Starts a movie's engine process with a socket pair for its pictures, then turns its standard
 * output into one answer followed by a stream of messages. The answer moves from None to Loaded,
 * Refused or Gone, and messages are passed on only while it is Loaded. Timeout, exit and failed
 * start all meet in end(), which settles the final state. Commands go the other way, through the
 * process's standard input.
 */
#include "player/motor/motorprocess.h"

#include "player/process/endingprocess.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace player {

MovieStamp stampOf(const QString &moviePath)
{
    const QFileInfo file(moviePath);
    struct stat status = {};
    // Without a status, device and inode stay 0, so such stamps compare by path, size and time
    // alone.
    if (::stat(QFile::encodeName(moviePath).constData(), &status) != 0)
        return {moviePath, file.size(), file.lastModified()};
    return {moviePath, file.size(), file.lastModified(), quint64(status.st_dev), quint64(status.st_ino)};
}

MotorProcess::MotorProcess(const QString &program, const QString &moviePath)
    : m_program(program), m_stamp(stampOf(moviePath)), m_process(std::make_unique<QProcess>())
{
    m_watchdog.setSingleShot(true);
    m_watchdog.setInterval(motorSilenceMs);
    connect(&m_watchdog, &QTimer::timeout, this, [this] {
        m_process->kill();
        end(Answer::Gone);
    });
    int ends[2] = {-1, -1};
    // No signal here, as nothing can be connected yet: waitForAnswer() finds Gone and returns at
    // once.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        m_answer = Answer::Gone;
        return;
    }
    m_socket = ends[0];
    const int childEnd = ends[1];
    // In the child, between fork and exec: only calls that are safe there.
    m_process->setChildProcessModifier([childEnd] {
        // dup2 onto the same number does nothing and would leave close-on-exec set, so the flag is
        // cleared by hand; otherwise the copy dup2 makes has it clear.
        if (childEnd == channel::pictureSocket)
            ::fcntl(childEnd, F_SETFD, 0);
        else
            ::dup2(childEnd, channel::pictureSocket);
        const rlimit ceiling = {motorMemoryCeiling, motorMemoryCeiling};
        ::setrlimit(RLIMIT_DATA, &ceiling);
    });
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(m_process.get(), &QProcess::readyReadStandardOutput, this, &MotorProcess::readMessages);
    // Output still buffered at exit is read first, so a refusal written just before it is not
    // taken for Gone.
    connect(m_process.get(), &QProcess::finished, this, [this] {
        readMessages();
        end(Answer::Gone);
    });
    // A failed start never emits finished, so it has to be ended here.
    connect(m_process.get(), &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            end(Answer::Gone);
    });
    const QFileInfo movie(moviePath);
    m_process->start(program, {movie.absolutePath(), movie.absoluteFilePath()});
    ::close(childEnd);
    m_watchdog.start();
}

MotorProcess::~MotorProcess()
{
    endProcess(std::move(m_process));
    if (m_socket >= 0)
        ::close(m_socket);
}

qint64 MotorProcess::processId() const { return m_process ? m_process->processId() : 0; }

void MotorProcess::end(Answer answer)
{
    m_watchdog.stop();
    const bool wasGone = m_answer == Answer::Gone;
    // A refusal stands: a process that refused ends on its own.
    if (m_answer != Answer::Refused)
        m_answer = answer;
    // Killing a silent process brings a second call through finished; wasGone keeps the signals to
    // one round. After Loaded, answered is emitted again.
    if (m_answer == Answer::Gone && !wasGone) {
        emit answered();
        emit gone();
    }
}

MotorProcess::Answer MotorProcess::waitForAnswer()
{
    if (m_answer != Answer::None)
        return m_answer;
    QEventLoop loop;
    connect(this, &MotorProcess::answered, &loop, &QEventLoop::quit);
    // The user's clicks wait: nothing else may start while the player comes up.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return m_answer;
}

void MotorProcess::readMessages()
{
    if (!m_process)
        return;
    m_pending += m_process->readAllStandardOutput();
    // Output of any kind restarts the countdown, but not what is drained after the exit, when
    // nothing is left to watch.
    if (m_answer != Answer::Gone && m_process->state() == QProcess::Running)
        m_watchdog.start();
    for (const channel::Message &message : channel::takeMessages(m_pending)) {
        if (m_answer == Answer::None && message.command == QLatin1String(channel::loadedCommand)) {
            m_answer = Answer::Loaded;
            emit answered();
        } else if (m_answer == Answer::None && message.command == QLatin1String(channel::refusedCommand)) {
            m_answer = Answer::Refused;
            m_refusal = channel::failureFrom(message.arguments);
            m_watchdog.stop();
            emit answered();
        } else if (m_answer == Answer::Loaded) {
            emit arrived(message);
        }
    }
}

void MotorProcess::send(const QString &command, const QJsonObject &arguments)
{
    if (m_process && m_answer != Answer::Gone)
        m_process->write(channel::encode(command, arguments));
}

} // namespace player
