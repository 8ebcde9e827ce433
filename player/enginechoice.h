#pragma once

#include "player/enginesetup.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace player {

// The engine the player control talks to: it chooses, when it is given the movie, who plays it. The
// native engine when it plays all of the movie, the fallback (Ruffle) otherwise, and the fallback
// again, in the same place, when the native engine fails halfway; a movie whose script the native
// engine stopped stays stopped. Until the movie is given it only keeps the commands, which the
// chosen engine then gets in the same order. Each hand-over and stop is logged with its reason.
class ChoosingEngine final : public PlayerEngine
{
    Q_DISABLE_COPY_MOVE(ChoosingEngine)

public:
    ChoosingEngine(QWidget *parent, NativeOpener openNative, EngineFactory createFallback);
    ~ChoosingEngine() override;

    void takeSettings(const PlayerSettings &settings) override;
    void setMovie(const QString &moviePath) override;
    void play() override;
    void halt() override;
    QWidget *widget() override;

private:
    void adopt(std::unique_ptr<PlayerEngine> engine);
    void fallBack();

    NativeOpener m_openNative;
    EngineFactory m_createFallback;
    QPointer<QWidget> m_area;
    std::unique_ptr<PlayerEngine> m_engine;
    bool m_native = false;
    std::optional<PlayerSettings> m_settings;
    QString m_movie;
    bool m_playing = false;
};

} // namespace player
