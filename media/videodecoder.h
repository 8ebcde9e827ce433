#pragma once

#include "media/videoformat.h"

#include <QByteArrayView>
#include <QImage>
#include <QRegion>

#include <memory>

namespace media {

// Decodes the successive VideoFrame tags of one stream into pictures at the stream's declared size.
class VideoDecoder
{
public:
    enum class Result : quint8 {
        NewPicture, // picture() shows this frame
        Unchanged,  // an empty frame: the picture stays
        Damaged,    // the frame could not be decoded: picture() keeps the last good one
    };

    virtual ~VideoDecoder() = default;
    Q_DISABLE_COPY_MOVE(VideoDecoder)

    // Empty for VideoCodec::None, a size of 0 or above 4096, or a codec this FFmpeg lacks.
    static std::unique_ptr<VideoDecoder> create(const VideoFormat &format);

    // `frameData` is a VideoFrame body after StreamID and FrameNum.
    virtual Result decode(QByteArrayView frameData) = 0;

    // At the declared size, Format_RGB32 (opaque) or, for a codec with alpha, Format_ARGB32_Premultiplied;
    // a null image until a frame decodes. A copy the caller keeps stays as it was when the next frame
    // is decoded.
    virtual const QImage &picture() const = 0;

    // The part of picture() that the last decode() changed, in blocks around the changed pixels:
    // empty when the picture stayed, all of it for the first picture.
    virtual QRegion changedArea() const = 0;

    // Forgets the reference pictures before decoding from a key frame elsewhere in the stream.
    virtual void reset() = 0;

protected:
    VideoDecoder() = default;
};

} // namespace media
