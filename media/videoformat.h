#pragma once

#include <QByteArrayView>
#include <QtGlobal>

namespace media {

// DefineVideoStream's CodecID.
enum class VideoCodec : quint8 {
    None = 0, // a placeholder for a stream that arrives over the network: nothing to decode
    SorensonH263 = 2,
    ScreenVideo = 3,
    Vp6 = 4,
    Vp6Alpha = 5,
    ScreenVideo2 = 6,
};

// DefineVideoStream's VideoFlagsDeblocking. It matters for H.263 only: any level turns the one
// post-filter on for every picture (its strength comes from each picture's quantizer). VP6 applies
// its own loop filter as its bitstream says.
enum class VideoDeblocking : quint8 {
    PerPicture = 0, // each H.263 picture header says whether to deblock
    Off = 1,
    Level1 = 2,
    Level2 = 3,
    Level3 = 4,
    Level4 = 5,
};

struct VideoFormat
{
    VideoCodec codec = VideoCodec::None;
    int width = 0; // the stream's declared size: every picture comes out at this size
    int height = 0;
    VideoDeblocking deblocking = VideoDeblocking::PerPicture;

    // From DefineVideoStream's fields as stored. Unknown codec ids map to None and unknown
    // deblocking values to PerPicture.
    static VideoFormat fromSwf(int codecId, int width, int height, int deblockingFlags);

    // Whether a VideoFrame's data (after StreamID and FrameNum) decodes without any earlier
    // frame: where a seek starts decoding.
    static bool isKeyFrame(VideoCodec codec, QByteArrayView frameData);

    bool operator==(const VideoFormat &) const = default;
};

} // namespace media
