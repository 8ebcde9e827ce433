/*
 * Runs a movie against a clock and keeps its picture in an image that paint() copies out. Each
 * timer tick asks the frame clock for a plan, runs that many frames, passes their sound to the
 * output and redraws; with sound as the pace, the plan is made from what has been heard. Input and
 * viewer commands act on the player at once and redraw without a tick. Nothing is drawn until
 * setArea() has given a size. A halted script or a failed drawing stops the timer and is reported
 * through the failure handler.
 */
#include "player/native/nativeplay.h"

#include "playback/movie.h"
#include "playback/player.h"
#include "player/native/flashkeys.h"
#include "player/native/soundoutput.h"
#include "player/playertexts.h"

#include <QDesktopServices>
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

// The members are built in the order the header declares them: the sound output reads the player's
// movie, and the frame clock reads both. Sound is offered as the pace only when an output opened
// and the movie has stream sound; event sounds alone leave the frames on time.
NativePlay::NativePlay(std::shared_ptr<const playback::Movie> movie, QObject *parent)
    : QObject(parent), m_player(std::make_unique<playback::Player>(std::move(movie))),
      m_sound(openSoundOutput(m_player->movie())),
      m_frameClock(m_player->movie().frameRate(), playback::SoundMixer::outputRate,
                   m_sound && m_player->movie().hasStreamSound())
{
    m_onUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    m_player->setUrlHandler([this](const QString &url) {
        const QUrl address(url);
        // Addresses with another scheme, such as file: or mailto:, are dropped here, whichever
        // handler is set.
        if (m_onUrl && (address.scheme() == QLatin1String("http") || address.scheme() == QLatin1String("https")))
            m_onUrl(address);
    });
    m_clock.setTimerType(Qt::PreciseTimer);
    m_clock.setInterval(m_frameClock.wakeMilliseconds());
    connect(&m_clock, &QTimer::timeout, this, &NativePlay::tick);
    if (m_sound)
        m_player->setSoundEnabled(true);
}

// Defined here because the header only declares Player and SoundOutput, and deleting them needs
// the full types.
NativePlay::~NativePlay() = default;

void NativePlay::setRunning(bool running)
{
    // Running means that the timer is active, so a play whose timer was stopped by a failure or a
    // halted script counts as not running.
    if (running == isRunning())
        return;
    if (running) {
        restartClock();
        if (m_sound) {
            // While the output is suspended this only queues the sound; resume() then pumps the
            // queue to the server.
            writeSound();
            m_sound->resume();
        }
    } else {
        m_clock.stop();
        if (m_sound)
            m_sound->pause();
    }
}

void NativePlay::restartClock()
{
    m_frameClock.restart(std::chrono::steady_clock::now());
    m_clock.start(m_frameClock.wakeMilliseconds());
}

void NativePlay::setQuality(playback::Quality quality)
{
    if (quality == m_quality)
        return;
    m_quality = quality;
    redraw();
}

bool NativePlay::moviePlays() const { return m_player->isPlaying(); }

void NativePlay::setMoviePlays(bool plays)
{
    if (plays)
        m_player->play();
    else
        m_player->stop();
}

void NativePlay::rewind()
{
    // The viewer's commands may come while the timer is stopped, so they redraw themselves. Root
    // frames count from 1.
    m_player->gotoRootFrame(1);
    m_player->stop();
    redraw();
}

void NativePlay::stepForward()
{
    // Held at the last frame: on frame 10 of 10, min(11, 10) stays on 10.
    m_player->gotoRootFrame(std::min(m_player->currentFrame() + 1, m_player->movie().frameCount()));
    m_player->stop();
    redraw();
}

void NativePlay::stepBack()
{
    m_player->gotoRootFrame(std::max(m_player->currentFrame() - 1, 1));
    m_player->stop();
    redraw();
}

void NativePlay::writeSound()
{
    if (!m_sound)
        return;
    const std::vector<qint16> samples = m_player->takeSound();
    m_sound->write(samples);
    // Ties the output's count of frames to the mixer's position. With the mixer at 50000 and 48000
    // frames written the offset is 2000, so 47000 frames heard means position 49000.
    m_soundOffset = m_player->soundPosition() - m_sound->writtenFrames();
}

void NativePlay::runFrame()
{
    m_player->advance();
    writeSound();
}

void NativePlay::runFrames(const FrameClock::Plan &plan)
{
    // Each redraw shows the movie as it stands before the next frame runs. For three frames the
    // loop asks drawsAfter(0), (1) and (2); the picture after the last one is left to the caller.
    for (int ran = 0; ran < plan.framesToRun && !m_failed && !m_player->scriptHalted(); ++ran) {
        if (plan.drawsAfter(ran))
            redraw();
        runFrame();
    }
}

void NativePlay::tickBySound()
{
    m_sound->pump();
    // Read once, so that the count and the position given to the frame clock belong to the same
    // moment.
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
    // The halted movie's last picture is drawn even if the plan did not ask for it, and no new
    // wait is set.
    if (stopIfScriptHalted()) {
        redraw();
        return;
    }
    // Should this drawing fail, the timer is stopped, and setting its interval below does not
    // start it again.
    if (plan.drawsAfter(plan.framesToRun))
        redraw();
    // The wait is counted from here, once the frames are run and drawn.
    m_clock.setInterval(*plan.wakeMilliseconds);
}

void NativePlay::tick()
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
    // The frames just run may have halted a script or changed the cursor, so a tick ends just as
    // input does.
    afterInput();
}

QString NativePlay::scriptMessage() const
{
    const std::optional<playback::EngineFailure> failure = m_player->failure();
    if (!failure || failure->kind != playback::EngineFailure::Kind::ScriptHalted)
        return {};
    return failure->script == avm1::Status::TooSlow ? strings::scriptTooSlow() : strings::scriptDamaged();
}

QPointF NativePlay::toStage(const QPointF &areaPoint) const
{
    // The inverse of the mapping from stage to area. m_area is in points, as the input is, so the
    // pixel ratio plays no part.
    const QTransform toImage = playback::stageToImage(m_player->movie().stageRect(), m_area);
    return toImage.inverted().map(areaPoint);
}

// Input runs scripts at once: the picture follows without waiting for the next frame.
void NativePlay::afterInput()
{
    stopIfScriptHalted();
    redraw();
    updateCursor();
}

// A script the machine stopped stops the clock, and the whole view is painted again for its message.
bool NativePlay::stopIfScriptHalted()
{
    if (!m_player->scriptHalted())
        return false;
    m_clock.stop();
    emit pictureChanged(QRect(QPoint(), m_area));
    // Later input and ticks come through here again; the flag keeps the handler from hearing of
    // the same halt twice.
    if (!m_haltReported && !m_failed) {
        m_haltReported = true;
        reportFailure(*m_player->failure());
    }
    return true;
}

void NativePlay::updateCursor()
{
    const Qt::CursorShape shape = m_player->hidesMouse()        ? Qt::BlankCursor
                                  : m_player->wantsHandCursor() ? Qt::PointingHandCursor
                                                                : Qt::ArrowCursor;
    if (m_cursor == shape)
        return;
    m_cursor = shape;
    emit cursorChanged(shape);
}

void NativePlay::redraw()
{
    if (m_failed || m_frame.isNull())
        return;
    const QRegion changed = m_player->render(m_frame, m_quality);
    if (const auto failure = m_player->failure(); failure && failure->wantsAnotherEngine()) {
        // Set before the handler is called: from here on redraw() does nothing and runFrames()
        // starts no further frame.
        m_failed = true;
        reportFailure(*failure);
        return;
    }
    // The changed region is in image pixels, which equal the area's points only at a ratio of 1.
    // At any other ratio the whole area is announced.
    emit pictureChanged(m_frame.devicePixelRatio() == 1.0 ? changed : QRegion(QRect(QPoint(), m_area)));
    emit frameDrawn(m_player->framesShown());
}

void NativePlay::reportFailure(const playback::EngineFailure &failure)
{
    m_clock.stop();
    if (m_onFailure)
        m_onFailure(failure);
}

void NativePlay::mouseMove(const QPointF &at)
{
    m_player->mouseMove(toStage(at));
    afterInput();
}

void NativePlay::mousePress(const QPointF &at)
{
    // The pointer is moved first, so that the press lands on its own point even if no move event
    // led there.
    m_player->mouseMove(toStage(at));
    m_player->mousePress();
    afterInput();
}

void NativePlay::mouseRelease(const QPointF &at)
{
    m_player->mouseMove(toStage(at));
    m_player->mouseRelease();
    afterInput();
}

void NativePlay::mouseLeave()
{
    m_player->mouseLeave();
    afterInput();
}

bool NativePlay::keyPress(int qtKey, const QString &text)
{
    const FlashKey key = flashKey(qtKey, text);
    if (!key.reachesMovie())
        return false;
    m_player->keyPress(key.code, key.ascii);
    afterInput();
    return true;
}

bool NativePlay::keyRelease(int qtKey, const QString &text)
{
    const FlashKey key = flashKey(qtKey, text);
    if (!key.reachesMovie())
        return false;
    m_player->keyRelease(key.code, key.ascii);
    afterInput();
    return true;
}

void NativePlay::setArea(const QSize &size, qreal pixelRatio)
{
    // An empty size keeps the former area and image.
    if (size.isEmpty())
        return;
    m_area = size;
    // The image is in pixels: an area of 300 x 200 at ratio 2 gets 600 x 400. Its contents are
    // undefined until redraw() renders into it.
    m_frame = QImage(size * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    m_frame.setDevicePixelRatio(pixelRatio);
    redraw();
}

void NativePlay::paint(QPainter &painter, const QRegion &region) const
{
    if (m_frame.isNull())
        return;
    // The stage is opaque: read as such, its pixels are copied rather than blended.
    QImage opaque(m_frame.constBits(), m_frame.width(), m_frame.height(), m_frame.bytesPerLine(), QImage::Format_RGB32);
    // The target is in points and the source in pixels: at ratio 2 the rectangle at (10, 20) sized
    // 30 x 40 reads from (20, 40), sized 60 x 80.
    const qreal ratio = m_frame.devicePixelRatio();
    opaque.setDevicePixelRatio(ratio);
    for (const QRect &rect : region)
        painter.drawImage(rect.topLeft(), opaque, QRectF(QPointF(rect.topLeft()) * ratio, QSizeF(rect.size()) * ratio));
    const QString message = scriptMessage();
    if (message.isEmpty())
        return;
    // A band across the bottom of the picture, readable over any frame.
    QFont font = painter.font();
    // A 24th of the height within 12 to 28 pixels: 480 gives 20, 200 gives 12 and 1080 gives 28.
    font.setPixelSize(std::clamp(m_area.height() / 24, 12, 28));
    painter.setFont(font);
    const int bandHeight = QFontMetrics(font).height() * 2;
    const QRect band(0, m_area.height() - bandHeight, m_area.width(), bandHeight);
    painter.fillRect(band, QColor(0, 0, 0, 200));
    painter.setPen(Qt::white);
    painter.drawText(band.adjusted(8, 0, -8, 0), Qt::AlignCenter | Qt::TextWordWrap, message);
}

} // namespace player
