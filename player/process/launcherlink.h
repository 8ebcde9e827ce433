#pragma once

#include "player/process/enginechannel.h"

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>

#include <functional>

namespace player::channel {

// An engine process's end of the channel: the launcher's messages read from the standard input and
// handed on one by one; the input's end (the launcher closed it, or went away) ends the application.
class LauncherLink final : public QObject
{
    Q_DISABLE_COPY_MOVE(LauncherLink)

public:
    using Handler = std::function<void(const Message &message)>;
    explicit LauncherLink(Handler handler);

    // From now on the messages are handed on; until then they wait in the input.
    void listen() { m_input.setEnabled(true); }

    // One message to the launcher, written whole; any thread may say one.
    static void say(const QString &command, const QJsonObject &arguments = {});

private:
    void readInput();

    Handler m_handler;
    QSocketNotifier m_input;
    QByteArray m_pending;
};

} // namespace player::channel
