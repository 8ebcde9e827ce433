#pragma once

#include "player/enginesetup.h"
#include "player/playerengine.h"

#include <QByteArray>
#include <QString>
#include <QWidget>

#include <memory>

// The player control of the video window: a movie given by its full path, played or halted,
// drawn by an engine that fills the control. The control keeps its stored settings block and
// hands the engine the settings it names before the first command.
class TShockwaveFlash final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TShockwaveFlash)
    Q_PROPERTY(bool Playing READ playing WRITE setPlaying)
    Q_PROPERTY(QString Movie READ movie WRITE setMovie)

public:
    // The engine is made as the setup says; throws Error when it cannot start.
    TShockwaveFlash(QWidget *parent, const QByteArray &controlData, const player::EngineSetup &setup = {});
    ~TShockwaveFlash() override;

    bool playing() const { return m_playing; }
    void setPlaying(bool playing);

    QString movie() const { return m_movie; }
    void setMovie(const QString &moviePath);

private:
    // Parses the stored block once, at the first command; throws Error for a malformed block.
    void bringToLife();

    std::unique_ptr<player::PlayerEngine> m_engine;
    QByteArray m_controlData;
    bool m_live = false;
    bool m_playing = false;
    QString m_movie;
};
