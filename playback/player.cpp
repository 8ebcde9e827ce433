#include "playback/player.h"

#include "playback/movie.h"

namespace playback {

namespace {

// Snapshots make a seek cost at most one interval of frames; the interval doubles when there are
// this many, so an endless loop keeps a bounded number.
constexpr std::size_t maxSnapshots = 128;

} // namespace

Player::Player(std::shared_ptr<const Movie> movie, QObject *parent)
    : QObject(parent), m_movie(std::move(movie)), m_runner(m_movie->sprites()), m_painter(*m_movie)
{
    m_stage.root.data = &m_movie->rootTimeline();
    m_snapshots.emplace(0, m_stage);
    advance();
}

Player::~Player() = default;

void Player::advance()
{
    m_runner.advance(m_stage);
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
    const auto nearest = std::prev(m_snapshots.upper_bound(target));
    if (!m_pristine || target < m_stage.tick || nearest->first > m_stage.tick) {
        m_stage = nearest->second;
        m_pristine = true;
    }
    while (m_stage.tick < target)
        advance();
}

void Player::gotoRootFrame(int frame)
{
    m_runner.gotoRootFrame(m_stage, frame);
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
