#pragma once

#include "player/playerengine.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace player {

class MotorPicture;
class MotorProcess;

// Starts our engine process for a movie ahead of its play (the pointer rests on its link): it checks
// and loads the movie there, and the play of the same unchanged file takes it. At most one waits;
// `refused` is called when our engine answers that it does not play the movie. It ends with
// dropWarmMotorProcess(), another movie's, or when the application goes.
void warmMotorProcess(const QString &program, const QString &moviePath, std::function<void()> refused = {});
void dropWarmMotorProcess();

// Our engine played by a process of its own, one for the play: whatever the movie does to the engine
// stays there. Its pictures are painted in the control's client area, which sends it the input. A
// process that dies, or stays silent for long, leaves the word that the player failed in its place.
class MotorEngine final : public PlayerEngine
{
    Q_DISABLE_COPY_MOVE(MotorEngine)

public:
    // The process started for the movie or started ahead for it, once it has loaded the movie; null
    // when our engine does not play it, and then `why` says why.
    static std::unique_ptr<MotorEngine> open(QWidget *parent, const QString &program, const QString &moviePath,
                                             playback::EngineFailure *why);
    ~MotorEngine() override;

    void takeSettings(const PlayerSettings &settings) override;
    void setMovie(const QString &moviePath) override;
    void play() override;
    void halt() override;
    QWidget *widget() override;
    void setFailureHandler(FailureHandler handler) override { m_onFailure = std::move(handler); }

    qint64 processId() const;

private:
    MotorEngine(QWidget *parent, std::unique_ptr<MotorProcess> process);
    void fail();

    std::unique_ptr<MotorProcess> m_process;
    QPointer<QWidget> m_area;
    QPointer<MotorPicture> m_picture;
    FailureHandler m_onFailure;
};

} // namespace player
