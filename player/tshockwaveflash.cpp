/*
 * Wraps a player engine in a widget and defers the stored settings to the first command:
 * setPlaying and setMovie both pass through bringToLife before they reach the engine.
 */
#include "player/tshockwaveflash.h"

#include "player/defaultengine.h"

#include <QVBoxLayout>

TShockwaveFlash::TShockwaveFlash(QWidget *parent, const QByteArray &controlData, const player::EngineSetup &setup)
    : QWidget(parent), m_engine(player::createEngine(this, setup)), m_controlData(controlData)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_engine->widget());
    setFocusProxy(m_engine->widget());
}

TShockwaveFlash::~TShockwaveFlash() = default;

void TShockwaveFlash::bringToLife()
{
    if (m_live)
        return;
    m_engine->takeSettings(player::settingsFrom(player::parseControlData(m_controlData)));
    // Reached only once the block has parsed: a throw above leaves it and m_live as they were, so
    // the next command parses again.
    m_controlData.clear();
    m_live = true;
}

void TShockwaveFlash::setPlaying(bool playing)
{
    bringToLife();
    m_playing = playing;
    if (playing)
        m_engine->play();
    else
        m_engine->halt();
}

void TShockwaveFlash::setMovie(const QString &moviePath)
{
    bringToLife();
    m_movie = moviePath;
    m_engine->setMovie(moviePath);
}
