#include "player/native/nativeview.h"

#include "playback/movie.h"
#include "playback/player.h"
#include "player/native/flashkeys.h"
#include "player/native/soundoutput.h"
#include "player/playertexts.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace player {

namespace {

// A frame rate outside this range is a damaged header; Flash played such movies at a usable pace.
constexpr double slowestFrameRate = 1;
constexpr double fastestFrameRate = 120;

// When the clock falls further behind than this (a stalled desktop, a debugger), it starts counting
// afresh instead of racing through the frames it missed.
constexpr qint64 mostFramesToCatchUp = 8;

// How far the sound written runs ahead of the sound heard: enough to keep the server fed, little
// enough that the next frame is run only after the one before is on screen. At least a frame and a
// little more, so that the clock wakes once a frame: to show a frame and run the next.
constexpr int leastSoundLeadMilliseconds = 45;
constexpr int soundLeadBeyondFrameMilliseconds = 5;
// The sound clock sleeps until the position heard reaches its next event, but looks at least this often.
constexpr qint64 soundClockMilliseconds = 100;
// A server that has heard nothing new for this long is stuck, and one that went away is gone: the
// steady clock takes over.
constexpr qint64 stuckSoundMilliseconds = 1000;

} // namespace

NativeView::NativeView(QWidget *parent, std::shared_ptr<const playback::Movie> movie)
    : QWidget(parent), m_player(std::make_unique<playback::Player>(std::move(movie)))
{
    setObjectName(QStringLiteral("nativePlayer"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    m_onUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    m_player->setUrlHandler([this](const QString &url) {
        const QUrl address(url);
        if (m_onUrl && (address.scheme() == QLatin1String("http") || address.scheme() == QLatin1String("https")))
            m_onUrl(address);
    });
    const double rate = m_player->movie().frameRate();
    m_frameRate = std::clamp(std::isfinite(rate) ? rate : slowestFrameRate, slowestFrameRate, fastestFrameRate);
    m_clock.setTimerType(Qt::PreciseTimer);
    m_clock.setInterval(std::max(1, int(std::floor(1000 / m_frameRate / 2))));
    connect(&m_clock, &QTimer::timeout, this, &NativeView::tick);
    const playback::Movie &played = m_player->movie();
    if (played.hasStreamSound() || !played.sounds().empty()) {
        m_sound = std::make_unique<SoundOutput>();
        if (m_sound->isOpen()) {
            m_player->setSoundEnabled(true);
            m_followsSound = played.hasStreamSound();
        } else {
            m_sound.reset();
        }
    }
    if (m_followsSound)
        m_clock.setInterval(int(soundClockMilliseconds));
}

NativeView::~NativeView() = default;

void NativeView::setRunning(bool running)
{
    if (running == isRunning())
        return;
    if (running) {
        restartClock();
        if (m_sound) {
            writeSound();
            m_sound->resume();
        }
    } else {
        m_clock.stop();
        if (m_sound)
            m_sound->pause();
    }
}

void NativeView::restartClock()
{
    m_sinceStart.start();
    m_sinceHeardMoved.start();
    m_framesDue = 0;
    m_clock.start();
}

void NativeView::setQuality(playback::Quality quality)
{
    if (quality == m_quality)
        return;
    m_quality = quality;
    redraw();
}

bool NativeView::moviePlays() const { return m_player->isPlaying(); }

void NativeView::setMoviePlays(bool plays)
{
    if (plays)
        m_player->play();
    else
        m_player->stop();
}

void NativeView::rewind()
{
    m_player->gotoRootFrame(1);
    m_player->stop();
    redraw();
}

void NativeView::stepForward()
{
    m_player->gotoRootFrame(std::min(m_player->currentFrame() + 1, m_player->movie().frameCount()));
    m_player->stop();
    redraw();
}

void NativeView::stepBack()
{
    m_player->gotoRootFrame(std::max(m_player->currentFrame() - 1, 1));
    m_player->stop();
    redraw();
}

void NativeView::writeSound()
{
    if (!m_sound)
        return;
    const std::vector<qint16> samples = m_player->takeSound();
    m_sound->write(samples);
    m_soundOffset = m_player->soundPosition() - m_sound->writtenFrames();
}

void NativeView::runFrame()
{
    m_player->advance();
    writeSound();
}

void NativeView::tickBySound()
{
    m_sound->pump();
    const qint64 heard = m_sound->playedFrames();
    if (heard != m_lastHeard) {
        m_lastHeard = heard;
        m_sinceHeardMoved.start();
    } else if (!m_sound->isOpen() || m_sinceHeardMoved.elapsed() > stuckSoundMilliseconds) {
        m_followsSound = false;
        m_clock.setInterval(std::max(1, int(std::floor(1000 / m_frameRate / 2))));
        restartClock();
        return;
    }
    const qint64 position = heard + m_soundOffset;
    const double leadMilliseconds =
        std::max<double>(leastSoundLeadMilliseconds, 1000 / m_frameRate + soundLeadBeyondFrameMilliseconds);
    const auto lead = qint64(playback::SoundMixer::outputRate * leadMilliseconds / 1000);
    const auto frameStart = [this] { return m_player->soundPositionAtFrame(m_player->framesShown() - 1); };
    const auto frameEnd = [this] { return m_player->soundPosition(); };
    for (int ran = 0;
         !m_failed && !m_player->scriptHalted() && ran < mostFramesToCatchUp && frameEnd() - position < lead; ++ran) {
        // A frame whose sound is over by now is not drawn; one still to come is drawn a little early.
        if (m_undrawn && position < frameEnd())
            redraw();
        runFrame();
        m_undrawn = true;
    }
    if (stopIfScriptHalted()) {
        redraw();
        return;
    }
    if (m_undrawn && position >= frameStart()) {
        m_undrawn = false;
        redraw();
    }
    const qint64 next = m_undrawn ? frameStart() : frameEnd() - lead;
    const qint64 wait = (next - position) * 1000 / playback::SoundMixer::outputRate;
    m_clock.setInterval(int(std::clamp<qint64>(wait, 1, soundClockMilliseconds)));
}

void NativeView::tick()
{
    if (m_followsSound)
        return tickBySound();
    // The frames are counted from the clock, not from the timer's ticks, so a late tick runs the
    // frames it missed and draws only the last of them.
    const qint64 due = qint64(std::floor(m_sinceStart.nsecsElapsed() * 1e-9 * m_frameRate));
    qint64 frames = due - m_framesDue;
    if (frames <= 0)
        return;
    if (frames > mostFramesToCatchUp) {
        restartClock();
        frames = 1;
    } else {
        m_framesDue = due;
    }
    for (qint64 i = 0; i < frames && !m_failed && !m_player->scriptHalted(); ++i)
        runFrame();
    if (m_sound)
        m_sound->pump();
    afterInput();
}

QString NativeView::scriptMessage() const
{
    if (!m_player->scriptHalted())
        return {};
    return m_player->scriptStatus() == avm1::Status::TooSlow ? strings::scriptTooSlow() : strings::scriptDamaged();
}

QPointF NativeView::toStage(const QPointF &widgetPoint) const
{
    const QTransform toImage = playback::stageToImage(m_player->movie().stageRect(), size());
    return toImage.inverted().map(widgetPoint);
}

// Input runs scripts at once: the picture follows without waiting for the next frame.
void NativeView::afterInput()
{
    stopIfScriptHalted();
    redraw();
    updateCursor();
}

// A script the machine stopped stops the clock, and the whole view is painted again for its message.
bool NativeView::stopIfScriptHalted()
{
    if (!m_player->scriptHalted())
        return false;
    m_clock.stop();
    update();
    return true;
}

void NativeView::updateCursor()
{
    const Qt::CursorShape shape = m_player->hidesMouse()        ? Qt::BlankCursor
                                  : m_player->wantsHandCursor() ? Qt::PointingHandCursor
                                                                : Qt::ArrowCursor;
    if (cursor().shape() != shape)
        setCursor(shape);
}

void NativeView::mouseMoveEvent(QMouseEvent *event)
{
    m_player->mouseMove(toStage(event->position()));
    afterInput();
}

void NativeView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_player->mouseMove(toStage(event->position()));
    m_player->mousePress();
    afterInput();
}

void NativeView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    m_player->mouseMove(toStage(event->position()));
    m_player->mouseRelease();
    afterInput();
}

void NativeView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_player->mouseLeave();
    afterInput();
}

void NativeView::keyPressEvent(QKeyEvent *event)
{
    const FlashKey key = flashKey(event->key(), event->text());
    if (!key.reachesMovie())
        return QWidget::keyPressEvent(event);
    m_player->keyPress(key.code, key.ascii);
    afterInput();
}

void NativeView::keyReleaseEvent(QKeyEvent *event)
{
    const FlashKey key = flashKey(event->key(), event->text());
    if (!key.reachesMovie())
        return QWidget::keyReleaseEvent(event);
    m_player->keyRelease(key.code, key.ascii);
    afterInput();
}

void NativeView::redraw()
{
    if (m_failed || m_frame.isNull())
        return;
    const QRegion changed = m_player->render(m_frame, m_quality);
    if (m_player->hasFailed()) {
        reportFailure(m_player->failure());
        return;
    }
    update(changed);
    emit frameDrawn(m_player->framesShown());
}

void NativeView::reportFailure(const QString &reason)
{
    m_failed = true;
    m_clock.stop();
    if (m_onFailure)
        m_onFailure(reason);
}

void NativeView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // The stage is opaque: read as such, its pixels are copied rather than blended.
    const QImage opaque(m_frame.constBits(), m_frame.width(), m_frame.height(), m_frame.bytesPerLine(),
                        QImage::Format_RGB32);
    for (const QRect &rect : event->region())
        painter.drawImage(rect.topLeft(), opaque, rect);
    const QString message = scriptMessage();
    if (message.isEmpty())
        return;
    // A band across the bottom of the picture, readable over any frame.
    QFont font = painter.font();
    font.setPixelSize(std::clamp(height() / 24, 12, 28));
    painter.setFont(font);
    const int bandHeight = QFontMetrics(font).height() * 2;
    const QRect band(0, height() - bandHeight, width(), bandHeight);
    painter.fillRect(band, QColor(0, 0, 0, 200));
    painter.setPen(Qt::white);
    painter.drawText(band.adjusted(8, 0, -8, 0), Qt::AlignCenter | Qt::TextWordWrap, message);
}

void NativeView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (size().isEmpty())
        return;
    m_frame = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    redraw();
}

void NativeView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    QAction *playing = menu.addAction(strings::menuPlay(), this, [this](bool checked) { setMoviePlays(checked); });
    playing->setCheckable(true);
    playing->setChecked(moviePlays());
    menu.addSeparator();
    menu.addAction(strings::menuRewind(), this, &NativeView::rewind);
    menu.addAction(strings::menuForward(), this, &NativeView::stepForward);
    menu.addAction(strings::menuBack(), this, &NativeView::stepBack);
    menu.addSeparator();
    QMenu *qualities = menu.addMenu(strings::menuQuality());
    auto *group = new QActionGroup(qualities);
    const std::pair<QString, playback::Quality> choices[] = {
        {strings::menuQualityHigh(), playback::Quality::High},
        {strings::menuQualityMedium(), playback::Quality::Medium},
        {strings::menuQualityLow(), playback::Quality::Low},
    };
    for (const auto &[label, quality] : choices) {
        QAction *choice = qualities->addAction(label, this, [this, q = quality] { setQuality(q); });
        choice->setCheckable(true);
        choice->setChecked(quality == m_quality);
        group->addAction(choice);
    }
    menu.exec(event->globalPos());
}

} // namespace player
