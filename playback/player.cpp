#include "playback/player.h"

#include "playback/movie.h"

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
    : QObject(parent), m_movie(std::move(movie)), m_runner(m_movie->sprites()), m_painter(*m_movie), m_mixer(*m_movie)
{
    m_stage.root.data = &m_movie->rootTimeline();
    m_snapshots.emplace(0, m_stage);
    advance();
}

Player::~Player() = default;

void Player::advance() { step(true); }

void Player::step(bool sounding)
{
    m_runner.advance(m_stage);
    const std::vector<SoundFrame> sounds = m_runner.takeSoundFrames();
    if (sounding)
        m_mixer.playFrame(sounds);
    else
        m_mixer.skipFrame();
    if (m_pristine && m_stage.tick % m_snapshotInterval == 0)
        takeSnapshot();
}

void Player::takeSnapshot()
{
    m_snapshots.insert_or_assign(m_stage.tick, m_stage);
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
        m_stage = nearest->second;
        m_pristine = true;
    }
    m_mixer.restart(qint64(m_stage.tick));
    while (m_stage.tick < target)
        step(m_stage.tick + 1 + soundRunUpFrames >= target);
    m_mixer.dropOutputBefore(m_mixer.positionAtFrame(qint64(target) - 1));
}

bool Player::hasStreamSound() const { return m_movie->hasStreamSound(); }

void Player::setSoundEnabled(bool enabled)
{
    if (enabled == m_mixer.isEnabled())
        return;
    m_mixer.setEnabled(enabled);
    // The frame on show gets its share of sound, as if played with sound from the start.
    if (enabled && m_pristine)
        gotoFrame(framesShown());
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

QRegion Player::render(QImage &image, Quality quality)
{
    const QRegion painted = m_painter.paint(m_stage, image, quality);
    if (!m_painter.failure().isEmpty() && m_failure.isEmpty()) {
        m_failure = m_painter.failure();
        emit failed(m_failure);
    }
    return painted;
}

} // namespace playback
