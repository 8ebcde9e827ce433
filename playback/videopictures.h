#pragma once

#include "media/videodecoder.h"
#include "playback/mediadata.h"

#include <QImage>

#include <map>
#include <memory>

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

private:
    struct Decoding
    {
        std::unique_ptr<media::VideoDecoder> decoder;
        bool created = false;
        int lastFrame = -1; // the last frame fed to the decoder
    };

    int startFrame(const VideoStream &stream, const Decoding &decoding, int frame) const;

    const std::map<quint16, VideoStream> &m_videos;
    std::map<quint16, Decoding> m_decodings;
    QImage m_none;
};

} // namespace playback
