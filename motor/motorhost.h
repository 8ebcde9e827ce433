#pragma once

#include "player/process/enginechannel.h"
#include "player/process/launcherlink.h"

#include <QObject>
#include <QTimer>

#include <array>
#include <memory>

namespace player {
class NativePlay;
class SharedPicture;
} // namespace player

namespace motor {

// Our engine process's side of the channel: the movie checked and loaded, then played by our engine
// with its sound and clock here, driven by the launcher's messages on the standard input. Its
// pictures go to the launcher through two shared buffers, one shown while the other is drawn; a
// picture drawn while the launcher has not yet taken the last one waits, and only the latest is sent.
class MotorHost final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MotorHost)

public:
    MotorHost();
    ~MotorHost() override;

    // Loads the movie and says whether our engine plays it; false when it does not (the process ends).
    bool start(const QString &moviePath);

private:
    void handle(const player::channel::Message &message);
    void handleViewer(const QJsonObject &arguments);
    void newBuffers(const QJsonObject &arguments);
    void sendPicture();

    std::unique_ptr<player::NativePlay> m_play;
    player::channel::LauncherLink m_link;
    QTimer m_beat;
    std::array<std::unique_ptr<player::SharedPicture>, 2> m_buffers;
    qreal m_ratio = 1.0;
    int m_generation = 0;
    int m_shown = -1;       // the buffer the launcher shows
    bool m_sent = false;    // a picture went out that the launcher has not taken yet
    bool m_waiting = false; // a picture is drawn that has not gone out
};

} // namespace motor
