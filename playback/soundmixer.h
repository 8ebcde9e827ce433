#pragma once

#include "playback/mediadata.h"
#include "playback/timelinerunner.h"
#include "swf/sound.h"

#include <QtGlobal>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace media {
class AudioDecoder;
}

namespace playback {

class Movie;

// What a script or a button asks of the sound, done when the frame it happens in is played.
struct SoundRequest
{
    enum class Kind { Start, StopAll, SetVolume };
    Kind kind = Kind::Start;
    SoundStart start; // Start: the sound and its info; a sync-stop one stops that sound
    int volume = 100; // Start: the sound's own volume; SetVolume: that of all output, in percent
    // Start: a sound a script loaded from a file, decoded, played in place of the movie's `start.soundId`.
    std::shared_ptr<const std::vector<qint16>> samples;
};

// Mixes the stream sound of every timeline and the event sounds started into one output:
// interleaved signed 16-bit stereo at 44100 Hz, exactly positionAtFrame(N) frames of it after N movie
// frames. A stream's blocks follow each other without gaps while its timeline plays on; a block after
// a jump, a stop or a frame without one starts where its frame's share of output starts.
class SoundMixer final
{
public:
    static constexpr int outputRate = 44100;

    explicit SoundMixer(const Movie &movie);
    ~SoundMixer();
    Q_DISABLE_COPY_MOVE(SoundMixer)

    // Output frames from the start to the end of movie frame `frames` (1 is the first frame shown).
    qint64 positionAtFrame(qint64 frames) const;
    // Output frames mixed so far: positionAtFrame(frames played).
    qint64 position() const { return positionAtFrame(m_frames); }

    // Off: frames are counted, nothing is decoded or mixed. Off at first.
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }

    // Plays one movie frame: starts what its sound frames carry, then what scripts and buttons ask,
    // then mixes the frame's share.
    void playFrame(const std::vector<SoundFrame> &frames, const std::vector<SoundRequest> &requests = {});
    // Counts one movie frame without its sound's output, as a seek passes the frames far before its
    // target: the event sounds started there that still sound at the target are kept, streams are not.
    void skipFrame(const std::vector<SoundFrame> &frames = {}, const std::vector<SoundRequest> &requests = {});
    // An event sound playing: what a seek carries over from the state it starts from.
    struct EventVoice
    {
        quint16 soundId = 0;
        std::shared_ptr<const std::vector<qint16>> samples;
        swf::SoundInfo info;
        qint64 start = 0; // output frame where it began
        qint64 first = 0; // the sound's first frame played: the in point
        qint64 loopLength = 0;
        qint64 length = 0; // all loops
        int volume = 100;  // percent

        qint64 end() const { return start + length; }
    };
    const std::vector<EventVoice> &eventVoices() const { return m_events; }

    // Forgets every sound but `events`, as before a seek, and goes on from the end of movie frame
    // `frames`.
    void restart(qint64 frames, std::vector<EventVoice> events = {});
    // Mixed output not yet taken, from output frame `position` on: earlier output is dropped.
    void dropOutputBefore(qint64 position);
    std::vector<qint16> takeOutput();
    qint64 pendingFrames() const { return qint64(m_output.size() / 2); }

private:
    struct StreamVoice;

    void streamBlock(const SoundFrame &frame, qint64 at);
    void startEvents(const std::vector<SoundFrame> &frames, const std::vector<SoundRequest> &requests, qint64 at);
    void startSound(const SoundStart &start, qint64 at, int volume = 100,
                    std::shared_ptr<const std::vector<qint16>> samples = nullptr);
    void setVolume(int percent) { m_volume = std::clamp(percent, 0, 100); }
    std::shared_ptr<const std::vector<qint16>> decodedSound(quint16 id);
    void mix(qint64 from, qint64 to);

    const Movie &m_movie;
    double m_frameRate = 12;
    qint64 m_frames = 0;
    bool m_enabled = false;
    std::map<const void *, std::unique_ptr<StreamVoice>> m_streams;
    std::vector<EventVoice> m_events;
    std::map<quint16, std::shared_ptr<const std::vector<qint16>>> m_decodedSounds;
    std::vector<qint16> m_output; // from output frame position() - pendingFrames() on
    int m_volume = 100;
};

} // namespace playback
