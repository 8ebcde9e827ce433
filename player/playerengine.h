#pragma once

#include "controldata.h"

#include <QString>

#include <memory>

class QWidget;

namespace player {

// What the player control needs of a playback engine. The control owns one and never looks past
// this interface, so another engine can take the place of the one in use.
class PlayerEngine
{
public:
    virtual ~PlayerEngine() = default;

    // Given once, before any other command.
    virtual void takeSettings(const PlayerSettings &settings) = 0;
    virtual void setMovie(const QString &moviePath) = 0;
    virtual void play() = 0;
    virtual void halt() = 0;
    // The widget that shows the movie; it lives as long as the engine.
    virtual QWidget *widget() = 0;
};

// The engine in use, its widget a child of parent. Throws Error when the engine cannot start.
std::unique_ptr<PlayerEngine> createEngine(QWidget *parent);

} // namespace player
