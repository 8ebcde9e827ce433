#pragma once

#include "playback/movie.h"
#include "playback/stagepainter.h"
#include "player/playerengine.h"

#include <QString>

#include <memory>

class QWidget;

namespace player {

class NativeView;

// Our own engine for the movies it plays completely, as the player control drives it: the movie
// played in a NativeView that fills the control's client area. A movie that fails halfway is
// reported through the failure handler, so that another engine can take over.
class NativeEngine final : public PlayerEngine
{
    Q_DISABLE_COPY_MOVE(NativeEngine)

public:
    // The engine for the movie as it was loaded, or null when the native engine does not play all of
    // it; then `why` (when given) says why.
    static std::unique_ptr<NativeEngine> open(QWidget *parent, playback::LoadResult loaded,
                                              playback::EngineFailure *why = nullptr);
    ~NativeEngine() override;

    void takeSettings(const PlayerSettings &settings) override;
    void setMovie(const QString &moviePath) override;
    void play() override;
    void halt() override;
    QWidget *widget() override;
    void setFailureHandler(FailureHandler handler) override;

private:
    NativeEngine(QWidget *parent, std::shared_ptr<const playback::Movie> movie);

    std::shared_ptr<const playback::Movie> m_movie;
    NativeView *m_view = nullptr;
};

// Flash's quality names as the stored settings spell them ("High", "Medium", "Low", any letter
// case; "AutoHigh" and "AutoLow" as High and Low); anything else is High.
playback::Quality qualityFromSetting(const QString &setting);

} // namespace player
