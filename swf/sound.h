#pragma once

#include "swf/result.h"

#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

namespace swf {

struct Tag;
class ByteReader;

enum class SoundCompression : quint8 {
    UncompressedNativeEndian = 0, // little-endian in practice
    Adpcm = 1,
    Mp3 = 2,
    UncompressedLittleEndian = 3,
    Nellymoser16k = 4,
    Nellymoser8k = 5,
    Nellymoser = 6,
    Speex = 11,
};

struct SoundFormat
{
    SoundCompression compression = SoundCompression::UncompressedNativeEndian; // any 4-bit value
    quint8 rateCode = 0;                                                       // 0-3: 5512, 11025, 22050, 44100 Hz
    bool is16Bit = false;
    bool stereo = false;
    int sampleRate() const;
    bool operator==(const SoundFormat &) const = default;
};

// SoundStreamHead and SoundStreamHead2.
struct SoundStreamHead
{
    int version = 1;
    SoundFormat playback;
    SoundFormat stream;
    quint16 samplesPerBlock = 0;       // average samples per SoundStreamBlock
    std::optional<qint16> latencySeek; // MP3 only
};
Result<SoundStreamHead> decodeSoundStreamHead(const Tag &tag);

// A SoundStreamBlock body as it is: for MP3, SampleCount u16 and SeekSamples s16 precede the frames.
struct SoundStreamBlock
{
    QByteArrayView data;
};
Result<SoundStreamBlock> decodeSoundStreamBlock(const Tag &tag);

struct DefineSound
{
    quint16 id = 0;
    SoundFormat format;
    quint32 sampleCount = 0;
    QByteArrayView data; // for MP3, SeekSamples s16 precedes the frames
};
Result<DefineSound> decodeDefineSound(const Tag &tag);

struct SoundEnvelopePoint
{
    quint32 position44 = 0; // in 44 kHz samples
    quint16 leftLevel = 0;  // 0-32768
    quint16 rightLevel = 0;
};

struct SoundInfo
{
    bool syncStop = false;
    bool syncNoMultiple = false;
    std::optional<quint32> inPoint;
    std::optional<quint32> outPoint;
    std::optional<quint16> loopCount;
    std::vector<SoundEnvelopePoint> envelope;
};
SoundInfo readSoundInfo(ByteReader &reader);

// StartSound (by id) and StartSound2 (by class name).
struct StartSound
{
    std::optional<quint16> soundId;
    QString className;
    SoundInfo info;
};
Result<StartSound> decodeStartSound(const Tag &tag);

} // namespace swf
