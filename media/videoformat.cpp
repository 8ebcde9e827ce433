/*
 * Turns a stream's stored fields into a VideoFormat and picks the key frame test for its codec:
 * header bits for H.263 and VP6, ScreenVideoPacket for both Screen Video versions.
 */
#include "media/videoformat.h"

#include "media/h263header.h"
#include "media/screenvideopacket.h"

namespace media {

VideoFormat VideoFormat::fromSwf(int codecId, int width, int height, int deblockingFlags)
{
    VideoFormat format;
    // The enumerators from 2 to 6 have no gap, so the cast gives a named one; 0, 1 and 7 all
    // become None.
    const bool knownCodec = codecId >= int(VideoCodec::SorensonH263) && codecId <= int(VideoCodec::ScreenVideo2);
    format.codec = knownCodec ? VideoCodec(codecId) : VideoCodec::None;
    format.width = width;
    format.height = height;
    const bool knownDeblocking = deblockingFlags >= 0 && deblockingFlags <= int(VideoDeblocking::Level4);
    format.deblocking = knownDeblocking ? VideoDeblocking(deblockingFlags) : VideoDeblocking::PerPicture;
    return format;
}

bool VideoFormat::isKeyFrame(VideoCodec codec, QByteArrayView frameData)
{
    switch (codec) {
    case VideoCodec::SorensonH263: {
        const auto header = H263PictureHeader::read(frameData);
        // A header that cannot be read counts as no key frame.
        return header && header->type == H263PictureHeader::Type::Intra;
    }
    case VideoCodec::ScreenVideo:
    case VideoCodec::ScreenVideo2:
        return ScreenVideoPacket::isKeyFrame(codec, frameData);
    case VideoCodec::Vp6:
    case VideoCodec::Vp6Alpha: {
        // The first bit of a VP6 frame is 0 for an intra frame; VP6A puts its alpha offset (UI24) first.
        const qsizetype flagByte = codec == VideoCodec::Vp6Alpha ? 3 : 0;
        // The size is tested before the byte is read: VP6A needs at least 4 bytes, VP6 one.
        return frameData.size() > flagByte && (quint8(frameData[flagByte]) & 0x80) == 0;
    }
    case VideoCodec::None:
        break;
    }
    return false;
}

} // namespace media
