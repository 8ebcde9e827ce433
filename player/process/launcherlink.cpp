/*
 * Connects an engine process's standard input and output to the message format. Input wakes the
 * notifier, is gathered in a buffer, and each complete message goes to the handler.
 */
#include "player/process/launcherlink.h"

#include <QCoreApplication>

#include <unistd.h>

namespace player::channel {

LauncherLink::LauncherLink(Handler handler)
    : m_handler(std::move(handler)), m_input(STDIN_FILENO, QSocketNotifier::Read)
{
    // A notifier starts out enabled; switched off, it reads nothing before listen is called.
    m_input.setEnabled(false);
    connect(&m_input, &QSocketNotifier::activated, this, &LauncherLink::readInput);
}

void LauncherLink::say(const QString &command, const QJsonObject &arguments)
{
    const QByteArray bytes = encode(command, arguments);
    // A write may take only part of the bytes, so the loop goes on from where it stopped.
    for (qsizetype written = 0; written < bytes.size();) {
        const ssize_t count = ::write(STDOUT_FILENO, bytes.constData() + written, size_t(bytes.size() - written));
        if (count <= 0)
            return;
        written += count;
    }
}

void LauncherLink::readInput()
{
    char buffer[4096];
    const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (count <= 0) {
        m_input.setEnabled(false);
        QCoreApplication::quit();
        return;
    }
    // A read can end in the middle of a line; the remainder waits here for the next one.
    m_pending.append(buffer, qsizetype(count));
    for (const Message &message : takeMessages(m_pending))
        m_handler(message);
}

} // namespace player::channel
