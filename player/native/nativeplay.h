#pragma once

#include "playback/stagepainter.h"
#include "player/native/frameclock.h"
#include "player/playerengine.h"

#include <QImage>
#include <QObject>
#include <QRegion>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

class QPainter;

namespace playback {
class Movie;
class Player;
} // namespace playback

namespace player {

class SoundOutput;

// One play of a movie by our engine, with no widget: the player and its sound, the frames run when
// the frame clock says, input and the viewer's commands, the picture painted into an image of the
// area's size. Without a sound device the movie plays silently. A view in this process and the
// engine process both show it.
class NativePlay final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NativePlay)

public:
    explicit NativePlay(std::shared_ptr<const playback::Movie> movie, QObject *parent = nullptr);
    ~NativePlay() override;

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

    // The area the picture fills, in its own points, drawn with that many pixels a point.
    void setArea(const QSize &size, qreal pixelRatio = 1.0);
    QSize area() const { return m_area; }
    // Paints the picture's `region` (in the area's points), the message of a stopped script over it.
    void paint(QPainter &painter, const QRegion &region) const;

    // Input at points of the area. A key that means nothing to the movie answers false.
    void mouseMove(const QPointF &at);
    void mousePress(const QPointF &at);
    void mouseRelease(const QPointF &at);
    void mouseLeave();
    bool keyPress(int qtKey, const QString &text);
    bool keyRelease(int qtKey, const QString &text);
    Qt::CursorShape cursorShape() const { return m_cursor; }

signals:
    // The picture changed in `region` of the area.
    void pictureChanged(const QRegion &region);
    // A frame was drawn: the picture of the player's frame `framesShown` is on its way to the screen.
    void frameDrawn(int framesShown);
    void cursorChanged(Qt::CursorShape shape);

private:
    QPointF toStage(const QPointF &areaPoint) const;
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
    QSize m_area;
    QImage m_frame;
    QTimer m_clock;
    playback::Quality m_quality = playback::Quality::High;
    Qt::CursorShape m_cursor = Qt::ArrowCursor;
    PlayerEngine::FailureHandler m_onFailure;
    std::function<void(const QUrl &)> m_onUrl;
    bool m_failed = false;       // the picture cannot be drawn: another engine takes over
    bool m_haltReported = false; // a script stopped the movie, and the handler heard of it
    std::unique_ptr<SoundOutput> m_sound;
    FrameClock m_frameClock;
    qint64 m_soundOffset = 0; // the mixer's position of the output's first frame
};

} // namespace player
