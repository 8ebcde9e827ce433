#pragma once

#include "player/enginesetup.h"

#include <QDialog>
#include <QMargins>
#include <QPoint>
#include <QSize>
#include <QTimer>

#include <optional>

class TShockwaveFlash;

// The modal window in which one training movie plays, the player control filling its client
// area. A window serves one play: create it, call Reproducir once, destroy it.
class TfrmVideo final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmVideo)

public:
    // The player's engine is made as the setup says. Throws Error (nothing shown, nothing plays) when
    // the player cannot start.
    explicit TfrmVideo(QWidget *owner, const player::EngineSetup &setup = {});
    ~TfrmVideo() override;

    // Titles the window after the caption, gives it the outer size width x height (frame and
    // title bar included), loads the movie and shows the window modally; returns once the user
    // has closed it.
    void Reproducir(const QString &caption, const QString &moviePath, int width, int height);

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FormShow(QObject *sender);
    void FormDestroy(QObject *sender);

    // The window manager's frame around the client area; nothing while it is not known.
    std::optional<QMargins> frameMargins() const;
    // Sizes the client area so that with the frame around it the window has the outer size.
    void fitOuterSize(const QMargins &frame);
    void placeOnScreen();
    void followFraming(int &retries);

    TShockwaveFlash *ShockwaveFlash1 = nullptr;
    QSize m_outerSize;
    QMargins m_fittedFrame;
    QPoint m_placedAt;
    int m_placementRetries = 0;
    QTimer m_settleCheck;
    int m_settleChecks = 0;
};
