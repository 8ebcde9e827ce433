#pragma once

#include "player/native/nativeplay.h"

#include <QWidget>

namespace player {

// The control's client area as the native engine draws it in this process: the play shown, input
// and the viewer's menu handed to it.
class NativeView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NativeView)

public:
    NativeView(QWidget *parent, std::shared_ptr<const playback::Movie> movie);
    ~NativeView() override;

    NativePlay &play() { return m_play; }
    const NativePlay &play() const { return m_play; }

    void setRunning(bool running) { m_play.setRunning(running); }
    bool isRunning() const { return m_play.isRunning(); }
    void setQuality(playback::Quality quality) { m_play.setQuality(quality); }
    playback::Quality quality() const { return m_play.quality(); }
    void setFailureHandler(PlayerEngine::FailureHandler handler) { m_play.setFailureHandler(std::move(handler)); }
    bool moviePlays() const { return m_play.moviePlays(); }
    void setMoviePlays(bool plays) { m_play.setMoviePlays(plays); }
    void rewind() { m_play.rewind(); }
    void stepForward() { m_play.stepForward(); }
    void stepBack() { m_play.stepBack(); }
    const playback::Player &moviePlayer() const { return m_play.moviePlayer(); }
    QString scriptMessage() const { return m_play.scriptMessage(); }
    void setUrlHandler(std::function<void(const QUrl &)> handler) { m_play.setUrlHandler(std::move(handler)); }
    bool followsSound() const { return m_play.followsSound(); }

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
    NativePlay m_play;
};

} // namespace player
