#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include <optional>

namespace media {

// The codecs a movie's sounds use, numbered as the SoundFormat field numbers them.
enum class AudioCodec : quint8 {
    PcmNativeEndian = 0, // 16-bit samples are little-endian in every movie we know of
    Adpcm = 1,
    Mp3 = 2,
    PcmLittleEndian = 3,
    Nellymoser16kHz = 4,
    Nellymoser8kHz = 5,
    Nellymoser = 6,
};

// Which tag a block of sound data comes from: it decides the header in front of MP3 frames.
enum class SoundSource : quint8 {
    StreamBlock, // SoundStreamBlock: MP3 bodies start with SampleCount (UI16) and SeekSamples (SI16)
    EventSound,  // DefineSound's sound data: MP3 bodies start with SeekSamples (SI16)
    CodecData,   // bare codec data, any header already taken off by the caller
};

struct AudioFormat
{
    AudioCodec codec = AudioCodec::PcmLittleEndian;
    int sampleRate = 44100; // 5512 stands for 44100 / 8, as Flash plays it
    int bitsPerSample = 16; // 8-bit PCM is unsigned
    int channels = 1;

    // From the fields as the sound tags store them: SoundFormat (4 bits), SoundRate (2 bits), SoundSize
    // and SoundType. Empty for an unknown codec. Nellymoser 8/16 kHz take their rate from the codec,
    // and Nellymoser is mono whatever the flags say.
    static std::optional<AudioFormat> fromSwf(int soundFormat, int soundRate, bool sixteenBit, bool stereo);

    // The bytes the codec decodes: `body` without the MP3 header that `source` puts in front.
    QByteArrayView codecData(QByteArrayView body, SoundSource source) const;

    // How many samples per channel, at the block's own rate, a block holds; read from the block
    // without decoding it. For MP3 it is the sum of the frames found.
    qint64 sampleCount(QByteArrayView body, SoundSource source) const;

    bool operator==(const AudioFormat &) const = default;
};

} // namespace media
