#pragma once

#include "playback/displayobject.h"
#include "playback/enginefailure.h"
#include "playback/soundmixer.h"
#include "playback/stagepainter.h"
#include "playback/timelinerunner.h"

#include <QImage>
#include <QObject>
#include <QRegion>
#include <QString>
#include <QStringList>

#include <QPointF>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace playback {

class Movie;
class ScriptHost;

// Plays one movie frame by frame. It keeps no clock: the caller calls advance() at the movie's frame
// rate and render() when it wants the picture.
class Player final : public QObject
{
    Q_OBJECT

public:
    // Starts on the movie's first frame (its actions run): framesShown() is 1.
    explicit Player(std::shared_ptr<const Movie> movie, QObject *parent = nullptr);
    ~Player() override;
    Q_DISABLE_COPY_MOVE(Player)

    const Movie &movie() const { return *m_movie; }

    // Shows the next frame: the root timeline moves on when it plays (looping at its end), sprites
    // move on whether it plays or not, then the frame's actions run.
    void advance();
    // The picture and state after playing `frame` frames from the start with no input, whatever was
    // played before (1 is the first frame shown). Rebuilt from the nearest earlier snapshot.
    void gotoFrame(int frame);
    void rewind() { gotoFrame(1); }
    // Plays the movie again from its start, scripts and all (after installing a trace handler).
    void restart();
    // Moves the root timeline to its frame `frame` (1-based) from where it is, as the viewer's menu does.
    void gotoRootFrame(int frame);

    // The root timeline's play state, as the movie's own play() and stop() set it.
    void play();
    void stop();
    bool isPlaying() const;

    int currentFrame() const;                             // the root timeline's frame, 1-based; 0 before the first
    int framesShown() const { return int(m_stage.tick); } // frames played since the start

    // Paints the current frame into `image` (allocated by the caller, any size and any format
    // QPainter paints on): the stage fitted into it as the player window does. Only what changed
    // since the last call is repainted, so keep passing the same image; a new image, another size
    // or quality, or an image changed by someone else is repainted whole. The answer is the region
    // painted.
    QRegion render(QImage &image, Quality quality = Quality::High);

    // Sound: off at first, so that only a player that plays it decodes it. Each frame shown adds its
    // share of output, soundPositionAtFrame(N) frames in all after N frames, as after a seek to N.
    void setSoundEnabled(bool enabled);
    bool hasStreamSound() const;
    qint64 soundPosition() const { return m_mixer.position(); }
    qint64 soundPositionAtFrame(qint64 frames) const { return m_mixer.positionAtFrame(frames); }
    // The output mixed since the last call: interleaved signed 16-bit stereo at 44100 Hz.
    std::vector<qint16> takeSound() { return m_mixer.takeOutput(); }

    // Input for the movie's scripts and buttons, the mouse in stage twips. Input makes the state one that
    // gotoFrame() cannot rebuild from snapshots: a later gotoFrame plays again from the start.
    void mouseMove(const QPointF &stageTwips);
    // Where the last move left the pointer, in stage twips.
    QPointF mouseTwips() const;
    void mousePress();
    void mouseRelease();
    void mouseLeave();
    // The right button, which movies do not see but the focus rectangle does.
    void rightButton();
    // The middle button, which movies see only through Key.isDown(4).
    void middleButton(bool down);
    // Text an input method typed, with no key of its own: it goes to the text field in focus.
    void typeText(const QString &text);
    // The window lost the keyboard: the object in focus loses it, as in Flash.
    void windowFocusLost();
    // Flash's key codes (Key.LEFT is 37) and the character typed, 0 for none.
    void keyPress(int keyCode, int ascii);
    void keyRelease(int keyCode, int ascii);
    bool wantsHandCursor() const;
    // Mouse.hide() in force.
    bool hidesMouse() const;

    // trace() output, and the http and https addresses getURL asks the desktop to open.
    void setTraceHandler(std::function<void(const QString &)> handler);
    void setUrlHandler(std::function<void(const QString &)> handler);
    // A script ran too long or was damaged: the movie stopped for good.
    bool scriptHalted() const;
    // Why the movie stopped: a character that could not be drawn (from then on), else the script
    // the machine stopped; none while it plays.
    std::optional<EngineFailure> failure() const;

private:
    void takeSnapshot();
    void step(bool sounding);
    void startScripts();

    std::shared_ptr<const Movie> m_movie;
    TimelineRunner m_runner;
    StageState m_stage;
    StagePainter m_painter;
    SoundMixer m_mixer;
    struct Snapshot
    {
        StageState stage;
        std::vector<SoundMixer::EventVoice> events;
    };
    std::map<quint64, Snapshot> m_snapshots;
    quint64 m_snapshotInterval = 64;
    bool m_pristine = true; // the state is that of playing from the start with no input: fit to snapshot
    std::optional<EngineFailure> m_drawFailure;
    std::unique_ptr<ScriptHost> m_scripts; // movies with scripts only
    std::function<void(const QString &)> m_onTrace;
    std::function<void(const QString &)> m_onUrl;
    QStringList m_unsentUrls; // asked for before there was a handler
};

} // namespace playback
