#pragma once

#include "playback/enginefailure.h"
#include "player/controldata.h"

#include <QString>

#include <functional>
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

    // Called when the engine stops the movie it plays or cannot go on with it; an engine that never
    // gives up on a movie ignores it.
    using FailureHandler = std::function<void(const playback::EngineFailure &failure)>;
    virtual void setFailureHandler(FailureHandler) {}
};

// A new engine, its widget a child of parent. Throws Error when the engine cannot start.
using EngineFactory = std::function<std::unique_ptr<PlayerEngine>(QWidget *parent)>;

} // namespace player
