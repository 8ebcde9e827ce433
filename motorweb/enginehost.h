#pragma once

#include "player/process/launcherlink.h"

#include <QObject>
#include <QString>

#include <memory>

class QWidget;

namespace player {
class RuffleEngine;
}

namespace motorweb {

// The engine process's side of the channel: Ruffle in a window of its own, driven by the launcher's
// messages on the standard input, its window, its readiness and a renderer's death told on the
// standard output. The window is never managed as a top-level window: it waits off the screen until
// the launcher takes it in.
class EngineHost final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EngineHost)

public:
    EngineHost();
    ~EngineHost() override;

    // Starts the engine with its files read from engineFolder (empty: the program's own) and says
    // so, or says why it cannot; false then.
    bool start(const QString &engineFolder);

private:
    void reportRendererDeath();
    void handle(const player::channel::Message &message);

    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<player::RuffleEngine> m_engine;
    player::channel::LauncherLink m_link;
};

// The graphics the web engine's views paint with: without a GPU the software painter, which costs
// about half of painting through software OpenGL; the hardware path wherever a GPU is there. Sets
// QT_QUICK_BACKEND before the application object exists, unless it is set already.
void chooseQuickBackend();

} // namespace motorweb
