#include "playback/videopictures.h"

#include "media/videodecoder.h"

namespace playback {

VideoPictures::~VideoPictures() = default;

// Where decoding must start to reach `frame`: after the last frame decoded when no key frame lies
// in between, else the last key frame at or before it (the stream's first frame when it has none).
int VideoPictures::startFrame(const VideoStream &stream, const Decoding &decoding, int frame) const
{
    const auto after = stream.frames.upper_bound(frame);
    for (auto it = std::make_reverse_iterator(after); it != stream.frames.rend(); ++it) {
        if (decoding.lastFrame >= 0 && it->first <= decoding.lastFrame && frame > decoding.lastFrame)
            return decoding.lastFrame + 1;
        if (media::VideoFormat::isKeyFrame(stream.format.codec, it->second))
            return it->first;
    }
    return stream.frames.empty() ? frame : stream.frames.begin()->first;
}

const QImage &VideoPictures::picture(quint16 id, int frame)
{
    const auto video = m_videos.find(id);
    if (video == m_videos.end())
        return m_none;
    const VideoStream &stream = video->second;
    Decoding &decoding = m_decodings[id];
    if (!decoding.created) {
        decoding.decoder = media::VideoDecoder::create(stream.format);
        decoding.created = true;
    }
    if (!decoding.decoder)
        return m_none;
    if (frame == decoding.lastFrame)
        return decoding.decoder->picture();

    const int start = startFrame(stream, decoding, frame);
    if (start != decoding.lastFrame + 1 || frame < decoding.lastFrame)
        decoding.decoder->reset();
    // Each decoding changes the picture only where its own area says, a reset included: the
    // decoder compares each new picture with the one it replaces.
    decoding.changed = QRegion();
    for (auto it = stream.frames.lower_bound(start); it != stream.frames.end() && it->first <= frame; ++it) {
        decoding.decoder->decode(it->second);
        decoding.changed += decoding.decoder->changedArea();
    }
    decoding.previousFrame = decoding.lastFrame;
    decoding.lastFrame = frame;
    return decoding.decoder->picture();
}

std::optional<QRegion> VideoPictures::changedBetween(quint16 id, int from, int to) const
{
    if (from == to)
        return QRegion();
    const auto decoding = m_decodings.find(id);
    if (decoding == m_decodings.end() || decoding->second.lastFrame != to || decoding->second.previousFrame != from)
        return std::nullopt;
    return decoding->second.changed;
}

} // namespace playback
