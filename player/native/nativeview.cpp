/*
 * Connects a widget to the play it owns. Qt's mouse, key, resize and paint events go down to the
 * play, and its signals come back as repaints and cursor shapes. Frames are never run from here:
 * the play's own timer does that, and painting only copies the picture it last drew.
 */
#include "player/native/nativeview.h"

#include "player/viewermenu.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace player {

NativeView::NativeView(QWidget *parent, std::shared_ptr<const playback::Movie> movie)
    : QWidget(parent), m_play(std::move(movie))
{
    setObjectName(QStringLiteral("nativePlayer"));
    // Qt then does not fill the background before each paint, as the picture covers it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves would arrive only while a button is held, and the movie could not
    // react to hovering.
    setMouseTracking(true);
    connect(&m_play, &NativePlay::pictureChanged, this, qOverload<const QRegion &>(&QWidget::update));
    connect(&m_play, &NativePlay::frameDrawn, this, &NativeView::frameDrawn);
    connect(&m_play, &NativePlay::cursorChanged, this, [this](Qt::CursorShape shape) { setCursor(shape); });
}

NativeView::~NativeView() = default;

void NativeView::mouseMoveEvent(QMouseEvent *event) { m_play.mouseMove(event->position()); }

void NativeView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_play.mousePress(event->position());
}

void NativeView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    m_play.mouseRelease(event->position());
}

void NativeView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_play.mouseLeave();
}

void NativeView::keyPressEvent(QKeyEvent *event)
{
    // A key the movie has no use for goes to QWidget, which leaves it to the parent.
    if (!m_play.keyPress(event->key(), event->text()))
        QWidget::keyPressEvent(event);
}

void NativeView::keyReleaseEvent(QKeyEvent *event)
{
    if (!m_play.keyRelease(event->key(), event->text()))
        QWidget::keyReleaseEvent(event);
}

void NativeView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    m_play.paint(painter, event->region());
}

void NativeView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The pixel ratio stays at its default of 1, so redraw() can announce just the region that
    // changed.
    m_play.setArea(size());
}

void NativeView::contextMenuEvent(QContextMenuEvent *event)
{
    // The menu gets the state as it is on opening. Its play command changes the movie's own state
    // and not the timer, so a halted control stays halted.
    showViewerMenu(this, event->globalPos(), {m_play.moviePlays(), m_play.quality()},
                   {
                       .setPlays = [this](bool plays) { m_play.setMoviePlays(plays); },
                       .rewind = [this] { m_play.rewind(); },
                       .forward = [this] { m_play.stepForward(); },
                       .back = [this] { m_play.stepBack(); },
                       .setQuality = [this](playback::Quality quality) { m_play.setQuality(quality); },
                   });
}

} // namespace player
