/*
 * Turns the sound codes of a SWF tag into an AudioFormat and works out how many samples a block
 * holds without decoding it. codecData() first takes off the header that MP3 blocks carry, and
 * sampleCount() then measures what is left by its size or, for MP3, by its frame headers. Counts
 * are per channel and at the sound's own rate, not the output rate.
 */
#include "media/audioformat.h"

#include "media/mp3frames.h"

#include <array>

namespace media {

namespace {

// clang-format off
constexpr std::array<int, 4> swfRates{5512, 11025, 22050, 44100};
// clang-format on

// SWF ADPCM: a 2-bit code size, then blocks of 4096 samples, each opening per channel with a
// 16-bit sample and a 6-bit step index and then 4095 codes. The last block may be short.
qint64 adpcmSampleCount(QByteArrayView body, int channels)
{
    if (body.isEmpty())
        return 0;
    // The code size is stored once per body, not per block, so its 2 bits come off before dividing
    // into blocks.
    const qint64 bits = body.size() * 8 - 2;
    const int codeBits = (static_cast<quint8>(body[0]) >> 6) + 2;
    const qint64 headerBits = 22 * channels;
    const qint64 blockBits = headerBits + qint64(codeBits) * channels * 4095;
    qint64 samples = bits / blockBits * 4096;
    const qint64 rest = bits % blockBits;
    // A short block counts its opening sample plus the codes that follow. Mono with 2-bit codes in
    // 10 bytes: 78 bits, no full block of 8212, so 1 + (78 - 22) / 2 = 29 samples. A rest too
    // short for the opening adds none.
    if (rest >= headerBits)
        samples += 1 + (rest - headerBits) / (codeBits * channels);
    return samples;
}

} // namespace

std::optional<AudioFormat> AudioFormat::fromSwf(int soundFormat, int soundRate, bool sixteenBit, bool stereo)
{
    // This check also keeps soundRate within the four entries of swfRates.
    if (soundFormat < 0 || soundFormat > int(AudioCodec::Nellymoser) || soundRate < 0 || soundRate > 3)
        return std::nullopt;
    AudioFormat format;
    format.codec = AudioCodec(soundFormat);
    format.sampleRate = swfRates[soundRate];
    format.bitsPerSample = sixteenBit ? 16 : 8;
    format.channels = stereo ? 2 : 1;
    switch (format.codec) {
    case AudioCodec::Nellymoser16kHz:
        // The codec fixes the rate and mono by itself, so the tag's rate and stereo flag are
        // overridden.
        format.sampleRate = 16000;
        format.channels = 1;
        break;
    case AudioCodec::Nellymoser8kHz:
        format.sampleRate = 8000;
        format.channels = 1;
        break;
    case AudioCodec::Nellymoser:
        format.channels = 1;
        break;
    case AudioCodec::Adpcm:
    case AudioCodec::Mp3:
        // These codecs decode to 16 bits whatever the tag's size flag says.
        format.bitsPerSample = 16;
        break;
    case AudioCodec::PcmNativeEndian:
    case AudioCodec::PcmLittleEndian:
        break;
    }
    return format;
}

QByteArrayView AudioFormat::codecData(QByteArrayView body, SoundSource source) const
{
    if (codec != AudioCodec::Mp3 || source == SoundSource::CodecData)
        return body;
    // Stream blocks open with a sample count and a seek offset of 2 bytes each, event sounds with
    // the seek offset alone.
    const qsizetype header = source == SoundSource::StreamBlock ? 4 : 2;
    return body.size() > header ? body.sliced(header) : QByteArrayView();
}

qint64 AudioFormat::sampleCount(QByteArrayView body, SoundSource source) const
{
    const QByteArrayView data = codecData(body, source);
    switch (codec) {
    case AudioCodec::PcmNativeEndian:
    case AudioCodec::PcmLittleEndian:
        // 16-bit stereo takes 4 bytes a sample, so 10 bytes hold 2 and the rest is dropped. The
        // lower bound of 1 avoids dividing by zero.
        return data.size() / qMax(1, bitsPerSample / 8 * channels);
    case AudioCodec::Adpcm:
        return adpcmSampleCount(data, channels);
    case AudioCodec::Mp3: {
        qint64 samples = 0;
        Mp3FrameSplitter splitter(data);
        while (const auto frame = splitter.next())
            samples += frame->header.samples;
        return samples;
    }
    case AudioCodec::Nellymoser16kHz:
    case AudioCodec::Nellymoser8kHz:
    case AudioCodec::Nellymoser:
        // Dividing first counts whole 64-byte blocks only: 150 bytes give 2 × 256 = 512 samples.
        return data.size() / 64 * 256;
    }
    return 0;
}

} // namespace media
