#pragma once

#include "playback/stagepainter.h"
#include "player/native/frameclock.h"
#include "player/playerengine.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <QUrl>

#include <functional>
#include <memory>

namespace playback {
class Movie;
class Player;
} // namespace playback

namespace player {

class SoundOutput;

// The control's client area as the native engine draws it. Holds the player and its sound, and runs
// and draws the frames when its frame clock says. Without a sound device the movie plays silently.
class NativeView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NativeView)

public:
    NativeView(QWidget *parent, std::shared_ptr<const playback::Movie> movie);
    ~NativeView() override;

    // The clock: running while the control plays, stopped while it is halted.
    void setRunning(bool running);
    bool isRunning() const { return m_clock.isActive(); }
    void setQuality(playback::Quality quality);
    playback::Quality quality() const { return m_quality; }
    void setFailureHandler(PlayerEngine::FailureHandler handler) { m_onFailure = std::move(handler); }

    // The viewer's commands, as the menu gives them.
    bool moviePlays() const;
    void setMoviePlays(bool plays);
    void rewind();
    void stepForward();
    void stepBack();

    const playback::Player &moviePlayer() const { return *m_player; }
    // Why the movie's scripts stopped it, as the window shows it; empty while they run.
    QString scriptMessage() const;
    // getURL's web addresses go here; by default to the desktop's browser.
    void setUrlHandler(std::function<void(const QUrl &)> handler) { m_onUrl = std::move(handler); }
    // Whether the sound heard paces the frames.
    bool followsSound() const { return m_frameClock.followsSound(); }

signals:
    // A frame was drawn: the picture of the player's frame `framesShown` is on its way to the screen.
    void frameDrawn(int framesShown);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    QPointF toStage(const QPointF &widgetPoint) const;
    void afterInput();
    bool stopIfScriptHalted();
    void updateCursor();
    void tick();
    void redraw();
    void reportFailure(const playback::EngineFailure &failure);
    void restartClock();
    void tickBySound();
    void runFrames(const FrameClock::Plan &plan);
    void runFrame();
    void writeSound();

    std::unique_ptr<playback::Player> m_player;
    QImage m_frame;
    QTimer m_clock;
    playback::Quality m_quality = playback::Quality::High;
    PlayerEngine::FailureHandler m_onFailure;
    std::function<void(const QUrl &)> m_onUrl;
    bool m_failed = false;       // the picture cannot be drawn: another engine takes over
    bool m_haltReported = false; // a script stopped the movie, and the handler heard of it
    std::unique_ptr<SoundOutput> m_sound;
    FrameClock m_frameClock;
    qint64 m_soundOffset = 0; // the mixer's position of the output's first frame
};

} // namespace player
