#pragma once

#include "player/playerengine.h"

#include <QByteArray>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QWindow>

#include <functional>
#include <memory>

class QProcess;
class QWidget;

namespace player {

// Where the engine process's program and the engine's files are. Empty: "zafrel-motorweb" where the
// helper programs are (helperprograms::path) and the folder engineFolder() names.
struct EngineProcessPlace
{
    QString program;
    QString engineFolder;

    bool operator==(const EngineProcessPlace &) const = default;
};

// Starts an engine process ahead of a play, so that the next Ruffle engine created from the same
// place takes it instead of starting one; it builds its player for the stored settings and waits for
// a movie. It has played nothing, so no state passes. At most one waits; it ends with
// dropWarmEngineProcess() or when the application goes.
void warmEngineProcess(const EngineProcessPlace &place = {});
void dropWarmEngineProcess();

// Ruffle played by the engine process, a child of this one that links the web engine, so that this
// process never loads it. The process draws in a window of its own, embedded in the control's client
// area where the windowing system allows it (X11), so the player window stays this process's own
// window. A process that dies during the play, or whose renderer does, leaves the word that the
// player failed in its place. Created when a movie needs Ruffle; once the engine is gone, the process
// and its helpers end and give their memory back, and the next movie starts a new one.
class RuffleProcessEngine final : public PlayerEngine
{
    Q_DISABLE_COPY_MOVE(RuffleProcessEngine)

public:
    // Waits until the process has started the engine; throws Error when it cannot.
    explicit RuffleProcessEngine(QWidget *parent, const EngineProcessPlace &place = {});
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
    void watchPlay();
    void fail();
    void removePicture();
    void finishProcess();

    std::unique_ptr<QProcess> m_process;
    QByteArray m_pending;
    QPointer<QWidget> m_area;
    QPointer<QWindow> m_picture;
};

} // namespace player
