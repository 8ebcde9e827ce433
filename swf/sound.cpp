/*
 * Decodes the bodies of the sound tags into plain structs. Each decoder first refuses a tag of the
 * wrong code. Except for stream blocks, which pass their body on unread, it then reads the fields
 * in body order and leaves it to detail::finish to turn a failed read into an error. Sample data
 * is handed out as views, so the bytes behind the tag must outlive the result.
 */
#include "swf/sound.h"

#include "swf/tagdecoding.h"

namespace swf {

namespace {

SoundFormat readSoundFormat(ByteReader &reader)
{
    const quint8 flags = reader.u8();
    SoundFormat format;
    // The high four bits are cast unchecked, so a value without an enumerator is kept. 0x2F gives
    // compression 2 (Mp3), rate code 3 (44100 Hz), 16 bits and stereo.
    format.compression = SoundCompression(flags >> 4);
    format.rateCode = flags >> 2 & 3;
    format.is16Bit = flags & 0x02;
    format.stereo = flags & 0x01;
    return format;
}

} // namespace

int SoundFormat::sampleRate() const
{
    static constexpr int rates[] = {5512, 11025, 22050, 44100};
    // The mask keeps the index inside the table even when rateCode was set to more than 3.
    return rates[rateCode & 3];
}

Result<SoundStreamHead> decodeSoundStreamHead(const Tag &tag)
{
    if (auto wrong = detail::checkTag(tag, {TagCode::SoundStreamHead, TagCode::SoundStreamHead2}))
        return *wrong;
    ByteReader reader(tag.body);
    SoundStreamHead head;
    head.version = tag.is(TagCode::SoundStreamHead2) ? 2 : 1;
    head.playback = readSoundFormat(reader);
    head.stream = readSoundFormat(reader);
    head.samplesPerBlock = reader.u16();
    // Some encoders leave out the latency of an MP3 stream.
    if (head.stream.compression == SoundCompression::Mp3 && reader.remaining() >= 2)
        head.latencySeek = reader.i16();
    return detail::finish(reader, tag, head);
}

Result<SoundStreamBlock> decodeSoundStreamBlock(const Tag &tag)
{
    if (auto wrong = detail::checkTag(tag, {TagCode::SoundStreamBlock}))
        return *wrong;
    return SoundStreamBlock{tag.body};
}

Result<DefineSound> decodeDefineSound(const Tag &tag)
{
    if (auto wrong = detail::checkTag(tag, {TagCode::DefineSound}))
        return *wrong;
    ByteReader reader(tag.body);
    DefineSound sound;
    sound.id = reader.u16();
    sound.format = readSoundFormat(reader);
    sound.sampleCount = reader.u32();
    sound.data = reader.rest();
    return detail::finish(reader, tag, sound);
}

SoundInfo readSoundInfo(ByteReader &reader)
{
    const quint8 flags = reader.u8();
    SoundInfo info;
    info.syncStop = flags & 0x20;
    info.syncNoMultiple = flags & 0x10;
    if (flags & 0x01)
        info.inPoint = reader.u32();
    if (flags & 0x02)
        info.outPoint = reader.u32();
    if (flags & 0x04)
        info.loopCount = reader.u16();
    if (flags & 0x08) {
        const int count = reader.u8();
        info.envelope.reserve(size_t(count));
        // Stops at the first failed read. The half-read point is still appended, but
        // decodeStartSound drops the whole value then; other callers must check the reader
        // themselves.
        for (int i = 0; i < count && reader.ok(); ++i) {
            SoundEnvelopePoint point;
            point.position44 = reader.u32();
            point.leftLevel = reader.u16();
            point.rightLevel = reader.u16();
            info.envelope.push_back(point);
        }
    }
    return info;
}

Result<StartSound> decodeStartSound(const Tag &tag)
{
    if (auto wrong = detail::checkTag(tag, {TagCode::StartSound, TagCode::StartSound2}))
        return *wrong;
    ByteReader reader(tag.body);
    StartSound start;
    // checkTag let just two codes through, so the else branch is StartSound2.
    if (tag.is(TagCode::StartSound))
        start.soundId = reader.u16();
    else
        start.className = reader.string();
    start.info = readSoundInfo(reader);
    return detail::finish(reader, tag, std::move(start));
}

} // namespace swf
