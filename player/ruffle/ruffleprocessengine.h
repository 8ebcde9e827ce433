#pragma once

#include "player/playerengine.h"

#include <QByteArray>
#include <QJsonObject>
#include <QPointer>

#include <functional>
#include <memory>

class QProcess;
class QWindow;
class QWidget;

namespace player {

// The engine process's program; by default "zafrel-motorweb" beside the executable.
QString engineProgram();
void setEngineProgram(const QString &program);

// Starts an engine process ahead of a play, so that the next Ruffle engine created takes it instead of
// starting one; it builds its player for the stored settings and waits for a movie. It has played
// nothing, so no state passes. At most one waits; it ends with dropWarmEngineProcess() or when the
// application goes.
void warmEngineProcess();
void dropWarmEngineProcess();

// Ruffle played by the engine process, a child of this one that links the web engine, so that this
// process never loads it. The process draws in a window of its own, embedded in the control's client
// area where the windowing system allows it (X11), so the player window stays this process's own
// window. Created when a movie needs Ruffle; once the engine is gone, the process and its helpers end
// and give their memory back, and the next movie starts a new one.
class RuffleProcessEngine final : public PlayerEngine
{
    Q_DISABLE_COPY_MOVE(RuffleProcessEngine)

public:
    // Waits until the process has started the engine; throws Error when it cannot.
    explicit RuffleProcessEngine(QWidget *parent);
    ~RuffleProcessEngine() override;

    void takeSettings(const PlayerSettings &settings) override;
    void setMovie(const QString &moviePath) override;
    void play() override;
    void halt() override;
    QWidget *widget() override;

    qint64 processId() const;

private:
    void send(const QByteArray &message);
    // The messages that have arrived; stops at the first one that `until` accepts.
    void readMessages(const std::function<bool(const QString &command, const QJsonObject &arguments)> &until);
    void embed(quintptr windowId);
    void finishProcess();

    std::unique_ptr<QProcess> m_process;
    QByteArray m_pending;
    QPointer<QWidget> m_area;
    QWindow *m_picture = nullptr;
};

} // namespace player
