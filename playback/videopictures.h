#pragma once

#include "media/videodecoder.h"
#include "playback/mediadata.h"

#include <QImage>
#include <QRegion>

#include <map>
#include <memory>
#include <optional>

namespace playback {

// The pictures of a movie's video streams, decoded as the stage asks for them. Playing on decodes
// the frames in between; anything else decodes from the key frame before the frame asked for.
class VideoPictures final
{
public:
    explicit VideoPictures(const std::map<quint16, VideoStream> &videos) : m_videos(videos) {}
    ~VideoPictures();
    Q_DISABLE_COPY_MOVE(VideoPictures)

    // The picture of stream `id` at its frame `frame` (FrameNum): the last frame at or before it
    // that decoded, a null image before any.
    const QImage &picture(quint16 id, int frame);

    // Where the picture of stream `id` at `to` differs from the one at `from`, when known: `to` is the
    // frame picture() was last asked for and `from` the one asked for before it. Nothing otherwise.
    std::optional<QRegion> changedBetween(quint16 id, int from, int to) const;

private:
    struct Decoding
    {
        std::unique_ptr<media::VideoDecoder> decoder;
        bool created = false;
        int lastFrame = -1;     // the last frame fed to the decoder
        int previousFrame = -1; // the one before: the picture `changed` is counted from
        QRegion changed;
    };

    int startFrame(const VideoStream &stream, const Decoding &decoding, int frame) const;

    const std::map<quint16, VideoStream> &m_videos;
    std::map<quint16, Decoding> m_decodings;
    QImage m_none;
};

} // namespace playback
