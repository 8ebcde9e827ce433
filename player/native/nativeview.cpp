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
#include <chrono>

namespace player {

namespace {

// The desktop's sound output for a movie with sound; none for a silent movie or without a device.
std::unique_ptr<SoundOutput> openSoundOutput(const playback::Movie &movie)
{
    if (!movie.hasStreamSound() && movie.sounds().empty())
        return {};
    auto sound = std::make_unique<SoundOutput>();
    if (!sound->isOpen())
        return {};
    return sound;
}

} // namespace

NativeView::NativeView(QWidget *parent, std::shared_ptr<const playback::Movie> movie)
    : QWidget(parent), m_player(std::make_unique<playback::Player>(std::move(movie))),
      m_sound(openSoundOutput(m_player->movie())),
      m_frameClock(m_player->movie().frameRate(), playback::SoundMixer::outputRate,
                   m_sound && m_player->movie().hasStreamSound())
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
    m_clock.setTimerType(Qt::PreciseTimer);
    m_clock.setInterval(m_frameClock.wakeMilliseconds());
    connect(&m_clock, &QTimer::timeout, this, &NativeView::tick);
    if (m_sound)
        m_player->setSoundEnabled(true);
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
    m_frameClock.restart(std::chrono::steady_clock::now());
    m_clock.start(m_frameClock.wakeMilliseconds());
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

void NativeView::runFrames(const FrameClock::Plan &plan)
{
    for (int ran = 0; ran < plan.framesToRun && !m_failed && !m_player->scriptHalted(); ++ran) {
        if (plan.drawsAfter(ran))
            redraw();
        runFrame();
    }
}

void NativeView::tickBySound()
{
    m_sound->pump();
    const qint64 heard = m_sound->playedFrames();
    const FrameClock::Plan plan = m_frameClock.tick({
        .now = std::chrono::steady_clock::now(),
        .heardFrames = heard,
        .soundOpen = m_sound->isOpen(),
        .heardPosition = heard + m_soundOffset,
        .framesShown = m_player->framesShown(),
        .soundPositionAtFrame = [this](qint64 frames) { return m_player->soundPositionAtFrame(frames); },
    });
    runFrames(plan);
    if (stopIfScriptHalted()) {
        redraw();
        return;
    }
    if (plan.drawsAfter(plan.framesToRun))
        redraw();
    // The wait is counted from here, once the frames are run and drawn.
    m_clock.setInterval(*plan.wakeMilliseconds);
}

void NativeView::tick()
{
    if (m_frameClock.followsSound())
        return tickBySound();
    const FrameClock::Plan plan = m_frameClock.tick({.now = std::chrono::steady_clock::now()});
    if (plan.framesToRun == 0)
        return;
    // A clock that counts afresh wakes afresh, before the frames run.
    if (plan.wakeMilliseconds)
        m_clock.start(*plan.wakeMilliseconds);
    runFrames(plan);
    if (m_sound)
        m_sound->pump();
    afterInput();
}

QString NativeView::scriptMessage() const
{
    const std::optional<playback::EngineFailure> failure = m_player->failure();
    if (!failure || failure->kind != playback::EngineFailure::Kind::ScriptHalted)
        return {};
    return failure->script == avm1::Status::TooSlow ? strings::scriptTooSlow() : strings::scriptDamaged();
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
    if (!m_haltReported && !m_failed) {
        m_haltReported = true;
        reportFailure(*m_player->failure());
    }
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
    if (const auto failure = m_player->failure(); failure && failure->wantsAnotherEngine()) {
        m_failed = true;
        reportFailure(*failure);
        return;
    }
    update(changed);
    emit frameDrawn(m_player->framesShown());
}

void NativeView::reportFailure(const playback::EngineFailure &failure)
{
    m_clock.stop();
    if (m_onFailure)
        m_onFailure(failure);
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
