#pragma once

#include "media/videoformat.h"

#include <QByteArrayView>

namespace media {

// Screen Video frames in a movie keep the byte that opens FLV video data in front of the packet:
// the frame type in its high nibble (1 key frame, 2 inter frame) and the codec id in its low one.
class ScreenVideoPacket final
{
public:
    // The packet without that byte. A frame whose packet header already gives the declared size at
    // its very start is taken to have none.
    static QByteArrayView packet(VideoCodec codec, QByteArrayView frameData, int width, int height);

    // From the frame type byte; without it, a Screen Video v1 packet that updates every block.
    static bool isKeyFrame(VideoCodec codec, QByteArrayView frameData);

private:
    static bool hasFrameTypeByte(VideoCodec codec, QByteArrayView frameData);
    static bool headerHasSize(QByteArrayView packet, int width, int height);
};

} // namespace media
