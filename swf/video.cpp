/*
 * Turns the bodies of the two video tags into structs: check the tag code, read the fields in file
 * order, then hand reader and struct to detail::finish.
 */
#include "swf/video.h"

#include "swf/tagdecoding.h"

namespace swf {

Result<DefineVideoStream> decodeDefineVideoStream(const Tag &tag)
{
    if (auto wrong = detail::checkTag(tag, {TagCode::DefineVideoStream}))
        return *wrong;
    ByteReader reader(tag.body);
    DefineVideoStream stream;
    stream.id = reader.u16();
    stream.frameCount = reader.u16();
    stream.width = reader.u16();
    stream.height = reader.u16();
    const quint8 flags = reader.u8();
    // Bits 1 to 3 hold the level and bit 0 the smoothing, so flags 0x05 gives deblocking 2 and
    // smoothing on.
    stream.deblocking = flags >> 1 & 7;
    stream.smoothing = flags & 0x01;
    stream.codec = VideoCodec(reader.u8());
    return detail::finish(reader, tag, stream);
}

Result<VideoFrame> decodeVideoFrame(const Tag &tag)
{
    if (auto wrong = detail::checkTag(tag, {TagCode::VideoFrame}))
        return *wrong;
    ByteReader reader(tag.body);
    VideoFrame frame;
    frame.streamId = reader.u16();
    frame.frameNumber = reader.u16();
    frame.data = reader.rest();
    return detail::finish(reader, tag, frame);
}

} // namespace swf
