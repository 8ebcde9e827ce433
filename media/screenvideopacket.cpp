/*
 * Recognises the frame type byte that may precede a Screen Video packet, strips it and finds key
 * frames. The byte test looks at the first byte alone, so packet() also weighs the declared size,
 * and isKeyFrame() walks the blocks of a v1 packet when there is no such byte.
 */
#include "media/screenvideopacket.h"

namespace media {

namespace {

int read16(QByteArrayView bytes, qsizetype at) { return quint8(bytes[at]) << 8 | quint8(bytes[at + 1]); }

// Every block of a v1 packet has a size (UI16) and, when it changed, that many bytes.
bool updatesEveryBlock(QByteArrayView packet)
{
    if (packet.size() < 4)
        return false;
    const int blockWidth = ((quint8(packet[0]) >> 4) + 1) * 16;
    const int width = read16(packet, 0) & 0xFFF;
    const int blockHeight = ((quint8(packet[2]) >> 4) + 1) * 16;
    const int height = read16(packet, 2) & 0xFFF;
    if (width == 0 || height == 0)
        return false;
    // Partial blocks at the edges count: 320 by 240 in blocks of 64 gives 5 * 4 = 20.
    const int blocks = ((width + blockWidth - 1) / blockWidth) * ((height + blockHeight - 1) / blockHeight);
    qsizetype at = 4;
    for (int i = 0; i < blocks; ++i) {
        if (at + 2 > packet.size())
            return false;
        const int size = read16(packet, at);
        if (size == 0)
            return false;
        at += 2 + size;
    }
    // Bytes left after the last block are accepted; a block that runs past the end is not.
    return at <= packet.size();
}

} // namespace

bool ScreenVideoPacket::hasFrameTypeByte(VideoCodec codec, QByteArrayView frameData)
{
    if (frameData.isEmpty())
        return false;
    const int frameType = quint8(frameData[0]) >> 4;
    return (quint8(frameData[0]) & 0x0F) == int(codec) && (frameType == 1 || frameType == 2);
}

bool ScreenVideoPacket::headerHasSize(QByteArrayView packet, int width, int height)
{
    return packet.size() >= 4 && (read16(packet, 0) & 0xFFF) == width && (read16(packet, 2) & 0xFFF) == height;
}

QByteArrayView ScreenVideoPacket::packet(VideoCodec codec, QByteArrayView frameData, int width, int height)
{
    if (!hasFrameTypeByte(codec, frameData))
        return frameData;
    // 0x13 can be frame type 1 with codec 3, or a header with blocks 32 wide and a width of 768 to
    // 1023. The size decides; if both readings match, the byte goes.
    if (headerHasSize(frameData, width, height) && !headerHasSize(frameData.sliced(1), width, height))
        return frameData;
    return frameData.sliced(1);
}

bool ScreenVideoPacket::isKeyFrame(VideoCodec codec, QByteArrayView frameData)
{
    if (hasFrameTypeByte(codec, frameData))
        return quint8(frameData[0]) >> 4 == 1;
    return codec == VideoCodec::ScreenVideo && updatesEveryBlock(frameData);
}

} // namespace media
