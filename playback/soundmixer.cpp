/*
 * Mixes a movie's streamed and event sounds into 16-bit stereo, one movie frame at a time. For a
 * played frame, stream blocks are decoded into queues per timeline, sound starts and script
 * requests then change the list of event voices, and both are summed over the output span of that
 * frame. Voices hold absolute output positions derived from the movie frame count, so the count
 * has to advance on skipped or disabled frames too. Mixed samples collect until the caller takes
 * them or drops the oldest.
 */
#include "playback/soundmixer.h"

#include "media/audiodecoder.h"
#include "playback/movie.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace playback {

namespace {

// A frame rate outside this range is a damaged header; the players clamp it the same way.
constexpr double slowestFrameRate = 1;
constexpr double fastestFrameRate = 120;

// A stream that was not fed for this many frames is forgotten with its decoder.
constexpr qint64 idleFramesKept = 8;

// The envelope's level at output frame `t` of a playing sound: straight lines between the points,
// the first level before the first point and the last after the last.
std::pair<int, int> envelopeLevel(const std::vector<swf::SoundEnvelopePoint> &envelope, qint64 t)
{
    constexpr int full = 32768;
    if (envelope.empty())
        return {full, full};
    if (t <= qint64(envelope.front().position44))
        return {envelope.front().leftLevel, envelope.front().rightLevel};
    for (std::size_t i = 1; i < envelope.size(); ++i) {
        const swf::SoundEnvelopePoint &a = envelope[i - 1];
        const swf::SoundEnvelopePoint &b = envelope[i];
        if (t > qint64(b.position44))
            continue;
        const qint64 span = qint64(b.position44) - qint64(a.position44);
        if (span <= 0)
            return {b.leftLevel, b.rightLevel};
        const qint64 into = t - qint64(a.position44);
        // From level 0 at position 1000 to 32768 at 3000, t = 1500 gives 32768 * 500 / 2000 =
        // 8192. The products need 64 bits.
        return {int(a.leftLevel + (qint64(b.leftLevel) - a.leftLevel) * into / span),
                int(a.rightLevel + (qint64(b.rightLevel) - a.rightLevel) * into / span)};
    }
    return {envelope.back().leftLevel, envelope.back().rightLevel};
}

} // namespace

// One timeline's stream: streamBlock() appends decoded samples at the back, mix() takes them from
// the front and moves `start` along by as many frames. Samples alternate left and right, so a
// frame is two entries.
struct SoundMixer::StreamVoice
{
    std::unique_ptr<media::AudioDecoder> decoder;
    const TimelineData *data = nullptr;
    int lastFrame = 0;
    qint64 lastFed = 0;         // movie frame count when the last block came
    qint64 start = 0;           // output frame of samples' first frame
    std::deque<qint16> samples; // decoded, not yet mixed

    qint64 end() const { return start + qint64(samples.size() / 2); }
};

SoundMixer::SoundMixer(const Movie &movie) : m_movie(movie)
{
    const double rate = movie.frameRate();
    // A rate that is not finite is replaced first, because clamp would let NaN through.
    m_frameRate = std::clamp(std::isfinite(rate) ? rate : slowestFrameRate, slowestFrameRate, fastestFrameRate);
}

// Defined here because destroying the stream voices needs the complete StreamVoice.
SoundMixer::~SoundMixer() = default;

// Rounds the whole distance from frame 0, so rounding errors don't add up. At 1837.5 output frames
// per movie frame the positions are 0, 1838, 3675: spans of 1838, then 1837.
qint64 SoundMixer::positionAtFrame(qint64 frames) const { return std::llround(frames * outputRate / m_frameRate); }

void SoundMixer::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    // Keeps the frame count but drops voices and pending output. The flag is set before this
    // because restart() reads it.
    restart(m_frames);
}

void SoundMixer::playFrame(const std::vector<SoundFrame> &frames, const std::vector<SoundRequest> &requests)
{
    if (!m_enabled)
        return skipFrame(frames, requests);
    const qint64 from = position();
    // The count goes up before the blocks are fed: streamBlock() compares and stores the new
    // number. The position before and after it bounds the output of this frame.
    ++m_frames;
    for (const SoundFrame &frame : frames) {
        const FrameData &data = frame.data->frames[frame.frame - 1];
        if (data.streamBlock)
            streamBlock(frame, from);
    }
    // Runs after the blocks are queued, so a StopAll request also silences the stream data of this
    // very frame.
    startEvents(frames, requests, from);
    mix(from, position());
}

void SoundMixer::skipFrame(const std::vector<SoundFrame> &frames, const std::vector<SoundRequest> &requests)
{
    const qint64 from = position();
    ++m_frames;
    m_streams.clear();
    m_output.clear();
    if (!m_enabled) {
        m_events.clear();
        // With sound off, starts are lost but volume changes still count, so the level is right
        // once sound is enabled again.
        for (const SoundRequest &request : requests) {
            if (request.kind == SoundRequest::Kind::SetVolume)
                setVolume(request.volume);
        }
        return;
    }
    startEvents(frames, requests, from);
    const qint64 to = position();
    // Voices that outlast the skipped frame keep their start, so a later mix() picks them up at
    // the point they would have reached.
    std::erase_if(m_events, [to](const EventVoice &voice) { return voice.end() <= to; });
}

void SoundMixer::startEvents(const std::vector<SoundFrame> &frames, const std::vector<SoundRequest> &requests,
                             qint64 at)
{
    for (const SoundFrame &frame : frames) {
        for (const SoundStart &start : frame.data->frames[frame.frame - 1].soundStarts)
            startSound(start, at);
    }
    // Requests follow the timelines' own starts and run in order: StopAll ends sounds started just
    // above, while a Start after it survives.
    for (const SoundRequest &request : requests) {
        switch (request.kind) {
        case SoundRequest::Kind::Start:
            startSound(request.start, at, request.volume, request.samples);
            break;
        case SoundRequest::Kind::StopAll:
            m_streams.clear();
            m_events.clear();
            break;
        case SoundRequest::Kind::SetVolume:
            setVolume(request.volume);
            break;
        }
    }
}

void SoundMixer::restart(qint64 frames, std::vector<EventVoice> events)
{
    m_frames = frames;
    m_streams.clear();
    m_events = m_enabled ? std::move(events) : std::vector<EventVoice>();
    m_output.clear();
}

void SoundMixer::dropOutputBefore(qint64 position)
{
    const qint64 first = this->position() - pendingFrames();
    // With the position at 5000 and 1000 frames pending, the oldest is 4000, so asking for 4300
    // drops 300 frames, or 600 samples. An earlier position drops nothing, a later one everything
    // pending.
    const qint64 drop = std::clamp<qint64>(position - first, 0, pendingFrames());
    m_output.erase(m_output.begin(), m_output.begin() + drop * 2);
}

std::vector<qint16> SoundMixer::takeOutput() { return std::exchange(m_output, {}); }

void SoundMixer::streamBlock(const SoundFrame &frame, qint64 at)
{
    auto &voice = m_streams[frame.timeline];
    // A block continues its stream only if it is the next frame of the same data, reached without
    // a jump and fed on the very next movie frame. Otherwise queued samples are dropped and
    // decoding starts afresh at `at`, reusing the decoder when the data is the same.
    const bool continues = voice && voice->data == frame.data && !frame.jumped && frame.frame == voice->lastFrame + 1 &&
                           voice->lastFed == m_frames - 1;
    if (!continues) {
        if (!voice || voice->data != frame.data) {
            voice = std::make_unique<StreamVoice>();
            voice->data = frame.data;
            voice->decoder = media::AudioDecoder::create(*frame.data->streamFormat);
        } else if (voice->decoder) {
            voice->decoder->reset();
        }
        voice->samples.clear();
        voice->start = at;
    }
    voice->lastFrame = frame.frame;
    voice->lastFed = m_frames;
    if (!voice->decoder)
        return;
    // The sound never waits: a block that comes after its stream ran dry starts at its frame.
    if (voice->end() < at) {
        voice->samples.clear();
        voice->start = at;
    }
    const media::DecodedAudio decoded =
        voice->decoder->decode(*frame.data->frames[frame.frame - 1].streamBlock, media::SoundSource::StreamBlock);
    voice->samples.insert(voice->samples.end(), decoded.samples.begin(), decoded.samples.end());
}

std::shared_ptr<const std::vector<qint16>> SoundMixer::decodedSound(quint16 id)
{
    const auto cached = m_decodedSounds.find(id);
    if (cached != m_decodedSounds.end())
        return cached->second;
    auto samples = std::make_shared<std::vector<qint16>>();
    const EventSound &sound = m_movie.sounds().at(id);
    if (const auto decoder = media::AudioDecoder::create(sound.format))
        *samples = decoder->decode(sound.data, media::SoundSource::EventSound).samples;
    // A sound without a decoder is cached as empty, so it isn't tried again, and startSound() adds
    // no voice for it.
    m_decodedSounds.emplace(id, samples);
    return samples;
}

void SoundMixer::startSound(const SoundStart &start, qint64 at, int volume,
                            std::shared_ptr<const std::vector<qint16>> samples)
{
    const auto playing = [&](const EventVoice &voice) { return voice.soundId == start.soundId && voice.end() > at; };
    // A stop removes the sounding voices of this id and starts nothing.
    if (start.info.syncStop) {
        std::erase_if(m_events, playing);
        return;
    }
    if (start.info.syncNoMultiple && std::any_of(m_events.begin(), m_events.end(), playing))
        return;
    EventVoice voice;
    voice.soundId = start.soundId;
    voice.samples = samples ? std::move(samples) : decodedSound(start.soundId);
    voice.info = start.info;
    voice.volume = std::clamp(volume, 0, 100);
    const qint64 frames = qint64(voice.samples->size() / 2);
    const qint64 out = std::min<qint64>(start.info.outPoint.value_or(quint32(frames)), frames);
    // For 1000 frames with in point 200, out point 700 and 3 loops, first is 200, loopLength 500
    // and length 1500. An in point past the out point leaves length 0 and no voice, which also
    // keeps mix() from dividing by a zero loopLength.
    voice.first = std::min<qint64>(start.info.inPoint.value_or(0), out);
    voice.loopLength = out - voice.first;
    voice.length = voice.loopLength * std::max<int>(1, start.info.loopCount.value_or(1));
    voice.start = at;
    if (voice.length > 0)
        m_events.push_back(std::move(voice));
}

void SoundMixer::mix(qint64 from, qint64 to)
{
    std::vector<int> sum(std::size_t(to - from) * 2, 0);
    for (auto &[timeline, voice] : m_streams) {
        const qint64 a = std::max(from, voice->start);
        const qint64 b = std::min(to, voice->end());
        for (qint64 t = a; t < b; ++t) {
            sum[std::size_t(t - from) * 2] += voice->samples[std::size_t(t - voice->start) * 2];
            sum[std::size_t(t - from) * 2 + 1] += voice->samples[std::size_t(t - voice->start) * 2 + 1];
        }
        // Everything before `to` is spent. What a block decoded beyond this frame stays queued for
        // the next one.
        const qint64 used = std::clamp<qint64>(to - voice->start, 0, qint64(voice->samples.size() / 2));
        voice->samples.erase(voice->samples.begin(), voice->samples.begin() + used * 2);
        voice->start += used;
    }
    std::erase_if(m_streams, [this](const auto &entry) {
        return entry.second->samples.empty() && m_frames - entry.second->lastFed > idleFramesKept;
    });

    for (const EventVoice &voice : m_events) {
        const qint64 a = std::max(from, voice.start);
        const qint64 b = std::min(to, voice.end());
        for (qint64 t = a; t < b; ++t) {
            const qint64 played = t - voice.start;
            // With first 200 and loopLength 500, played 620 reads frame 320. The envelope gets the
            // unwrapped count, so it spans all loops instead of restarting with each.
            const std::size_t index = std::size_t(voice.first + played % voice.loopLength) * 2;
            const auto [left, right] = envelopeLevel(voice.info.envelope, played);
            // The divisor is full level 32768 times full volume 100: sample 10000 at level 16384
            // and volume 50 gives 2500.
            sum[std::size_t(t - from) * 2] += int((*voice.samples)[index] * qint64(left) * voice.volume / 3276800);
            sum[std::size_t(t - from) * 2 + 1] +=
                int((*voice.samples)[index + 1] * qint64(right) * voice.volume / 3276800);
        }
    }
    std::erase_if(m_events, [to](const EventVoice &voice) { return voice.end() <= to; });

    m_output.reserve(m_output.size() + sum.size());
    // Clamping comes after the volume, so a sum of 40000 at volume 50 becomes 20000 undistorted.
    for (int value : sum)
        m_output.push_back(qint16(std::clamp(value * m_volume / 100, -32768, 32767)));
}

} // namespace playback
