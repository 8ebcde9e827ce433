#include "playback/player.h"

#include "playback/movie.h"
#include "playback/scripthost.h"

#include <utility>

namespace playback {

namespace {

// Snapshots make a seek cost at most one interval of frames; the interval doubles when there are
// this many, so an endless loop keeps a bounded number.
constexpr std::size_t maxSnapshots = 128;

// A seek decodes the stream sound of this many frames before its target and drops it: the MP3 bit
// reservoir reaches back that far, and the sound of one frame overlaps the next.
constexpr quint64 soundRunUpFrames = 4;

} // namespace

Player::Player(std::shared_ptr<const Movie> movie, QObject *parent)
    : QObject(parent), m_movie(std::move(movie)), m_painter(*m_movie), m_mixer(*m_movie)
{
    m_stage.root.data = &m_movie->rootTimeline();
    m_stage.root.movie = m_movie.get();
    m_snapshots.emplace(0, Snapshot{m_stage, {}});
    startScripts();
    advance();
}

Player::~Player() = default;

void Player::advance() { step(true); }

// Script state cannot be copied into snapshots: a scripted movie rebuilds from its start.
void Player::startScripts()
{
    if (!m_movie->hasScripts())
        return;
    m_scripts.reset();
    m_scripts = std::make_unique<ScriptHost>(*m_movie, m_stage, m_runner);
    m_scripts->setTraceHandler([this](const QString &text) {
        if (m_onTrace)
            m_onTrace(text);
    });
    m_unsentUrls.clear();
    m_scripts->setUrlHandler([this](const QString &url) {
        if (m_onUrl)
            m_onUrl(url);
        else
            m_unsentUrls.append(url);
    });
}

void Player::step(bool sounding)
{
    // The first frame ran as the player was made, before a handler could be given for its addresses.
    if (m_onUrl)
        for (const QString &url : std::exchange(m_unsentUrls, {}))
            m_onUrl(url);
    if (m_scripts) {
        if (m_scripts->halted())
            return;
        const double rate = m_movie->frameRate() > 0 ? m_movie->frameRate() : 12;
        m_scripts->advanceClock(double(m_stage.tick) * 1000 / rate);
    }
    m_runner.advance(m_stage);
    if (m_scripts)
        m_scripts->deliverLoads();
    const std::vector<SoundFrame> sounds = m_runner.takeSoundFrames();
    const std::vector<SoundRequest> requests = m_scripts ? m_scripts->takeSoundRequests() : std::vector<SoundRequest>();
    if (sounding)
        m_mixer.playFrame(sounds, requests);
    else
        m_mixer.skipFrame(sounds, requests);
    if (m_scripts)
        m_scripts->updateTextFields();
    if (m_pristine && !m_scripts && m_stage.tick % m_snapshotInterval == 0)
        takeSnapshot();
}

void Player::takeSnapshot()
{
    m_snapshots.insert_or_assign(m_stage.tick, Snapshot{m_stage, m_mixer.eventVoices()});
    if (m_snapshots.size() <= maxSnapshots)
        return;
    m_snapshotInterval *= 2;
    std::erase_if(m_snapshots, [this](const auto &entry) { return entry.first % m_snapshotInterval != 0; });
}

void Player::gotoFrame(int frame)
{
    const quint64 target = quint64(std::max(frame, 1));
    // With sound, the frames of the run-up must be played again too.
    const quint64 from = m_mixer.isEnabled() ? target - std::min(target, soundRunUpFrames + 1) : target;
    const auto nearest = std::prev(m_snapshots.upper_bound(from));
    if (!m_pristine || from < m_stage.tick || nearest->first > m_stage.tick) {
        m_scripts.reset();
        m_stage = nearest->second.stage;
        m_pristine = true;
        startScripts();
        m_mixer.restart(qint64(m_stage.tick), nearest->second.events);
    } else {
        // On from here: the event sounds playing go on, long ones past the run-up too.
        m_mixer.restart(qint64(m_stage.tick), m_mixer.eventVoices());
    }
    while (m_stage.tick < target && !scriptHalted())
        step(m_stage.tick + 1 + soundRunUpFrames >= target);
    m_mixer.dropOutputBefore(m_mixer.positionAtFrame(qint64(target) - 1));
}

bool Player::hasStreamSound() const { return m_movie->hasStreamSound(); }

void Player::setSoundEnabled(bool enabled)
{
    if (enabled == m_mixer.isEnabled())
        return;
    m_mixer.setEnabled(enabled);
    // The frame on show gets its share of sound, as if played with sound from the start; the
    // snapshots taken in silence know of no event sound.
    std::erase_if(m_snapshots, [](const auto &entry) { return entry.first > 0; });
    if (enabled && m_pristine)
        gotoFrame(framesShown());
}

void Player::restart()
{
    m_pristine = false;
    gotoFrame(1);
}

void Player::gotoRootFrame(int frame)
{
    m_runner.gotoRootFrame(m_stage, frame);
    // A jump from outside the movie silences what played; the frames after it sound again.
    m_runner.takeSoundFrames();
    m_mixer.restart(qint64(m_stage.tick));
    m_pristine = false;
}

void Player::play()
{
    m_stage.root.playing = true;
    m_pristine = false;
}

void Player::stop()
{
    m_stage.root.playing = false;
    m_pristine = false;
}

bool Player::isPlaying() const { return m_stage.root.playing; }

int Player::currentFrame() const { return m_stage.root.currentFrame; }

void Player::mouseMove(const QPointF &stageTwips)
{
    if (!m_scripts)
        return;
    m_scripts->mouseMove(stageTwips);
    m_pristine = false;
}

QPointF Player::mouseTwips() const { return m_scripts ? m_scripts->input().mouseTwips() : QPointF(); }

void Player::mousePress()
{
    if (!m_scripts)
        return;
    m_scripts->mousePress();
    m_pristine = false;
}

void Player::mouseRelease()
{
    if (!m_scripts)
        return;
    m_scripts->mouseRelease();
    m_pristine = false;
}

void Player::mouseLeave()
{
    if (m_scripts)
        m_scripts->mouseLeave();
}

void Player::rightButton()
{
    if (m_scripts)
        m_scripts->focus().mouseUsed(false);
}

void Player::middleButton(bool down)
{
    if (!m_scripts)
        return;
    m_scripts->input().setKeyHeld(middleButtonKey, down);
    m_pristine = false;
}

void Player::typeText(const QString &text)
{
    if (!m_scripts)
        return;
    m_scripts->typeText(text);
    m_pristine = false;
}

void Player::windowFocusLost()
{
    if (!m_scripts)
        return;
    m_scripts->windowFocusLost();
    m_pristine = false;
}

void Player::keyPress(int keyCode, int ascii)
{
    if (!m_scripts)
        return;
    m_scripts->keyPress(keyCode, ascii);
    m_pristine = false;
}

void Player::keyRelease(int keyCode, int ascii)
{
    if (!m_scripts)
        return;
    m_scripts->keyRelease(keyCode, ascii);
    m_pristine = false;
}

bool Player::wantsHandCursor() const { return m_scripts && m_scripts->wantsHandCursor(); }

bool Player::hidesMouse() const { return m_scripts && m_scripts->mouseHidden(); }

void Player::setTraceHandler(std::function<void(const QString &)> handler) { m_onTrace = std::move(handler); }

void Player::setUrlHandler(std::function<void(const QString &)> handler) { m_onUrl = std::move(handler); }

bool Player::scriptHalted() const { return m_scripts && m_scripts->halted(); }

std::optional<EngineFailure> Player::failure() const
{
    if (m_drawFailure)
        return m_drawFailure;
    if (m_runner.tooDeep())
        return EngineFailure::tooDeep(TimelineRunner::maxNesting, framesShown());
    if (m_scripts && !m_scripts->missingBuiltin().isEmpty())
        return EngineFailure::lacksBuiltin(m_scripts->missingBuiltin(), framesShown());
    if (m_scripts && !m_scripts->networkAddress().isEmpty())
        return EngineFailure::networkLoad(m_scripts->networkAddress(), framesShown());
    if (scriptHalted())
        return EngineFailure::scriptHalted(m_scripts->haltStatus(), framesShown());
    return std::nullopt;
}

QRegion Player::render(QImage &image, Quality quality)
{
    const QRegion painted =
        m_painter.paint(m_stage, image, quality, m_scripts ? m_scripts->focus().highlightBounds() : std::nullopt);
    if (!m_drawFailure)
        m_drawFailure = m_painter.failure();
    return painted;
}

} // namespace playback
