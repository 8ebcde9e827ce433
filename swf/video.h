#pragma once

#include "swf/result.h"

#include <QByteArrayView>

namespace swf {

struct Tag;

enum class VideoCodec : quint8 {
    None = 0, // a placeholder for a network stream
    SorensonH263 = 2,
    ScreenVideo = 3,
    Vp6 = 4,
    Vp6Alpha = 5,
    ScreenVideo2 = 6,
    H264 = 7,
};

struct DefineVideoStream
{
    quint16 id = 0;
    quint16 frameCount = 0;
    quint16 width = 0;
    quint16 height = 0;
    quint8 deblocking = 0; // 0: as the picture says, 1: off, 2-6: levels
    bool smoothing = false;
    VideoCodec codec = VideoCodec::None; // any value
};
Result<DefineVideoStream> decodeDefineVideoStream(const Tag &tag);

struct VideoFrame
{
    quint16 streamId = 0;
    quint16 frameNumber = 0;
    QByteArrayView data; // one encoded picture; VP6A puts a UI24 offset to the alpha plane first
};
Result<VideoFrame> decodeVideoFrame(const Tag &tag);

} // namespace swf
