#pragma once

#include "media/audioformat.h"

#include <QByteArrayView>

#include <memory>
#include <vector>

namespace media {

// What one block decoded to: interleaved signed 16-bit stereo at AudioDecoder::outputRate.
struct DecodedAudio
{
    std::vector<qint16> samples;
    // Part of the block could not be decoded; that part is silence of its expected length, or
    // missing when even the length could not be read.
    bool damaged = false;

    qsizetype frameCount() const { return qsizetype(samples.size()) / 2; }
};

// Decodes the successive blocks of one sound (the SoundStreamBlock bodies of a stream, or the
// SoundData of one DefineSound) to one fixed output format. Blocks of SWF rates give exactly
// sampleCount × 44100 / rate frames each; Nellymoser 8 and 16 kHz the same rounded, ±1 per block.
// MP3 frames are decoded at the rate and channels their own headers give, whatever the tag said.
class AudioDecoder
{
public:
    static constexpr int outputRate = 44100;
    static constexpr int outputChannels = 2;

    virtual ~AudioDecoder() = default;
    Q_DISABLE_COPY_MOVE(AudioDecoder)

    // Empty when FFmpeg has no decoder for the format.
    static std::unique_ptr<AudioDecoder> create(const AudioFormat &format);

    virtual DecodedAudio decode(QByteArrayView body, SoundSource source) = 0;

    // Forgets all history (MP3 bit reservoir, resampler state) before decoding from elsewhere. To seek
    // into MP3 stream sound, reset, decode from some blocks before the target and drop their output
    // (frameCount() says how much each gave): a frame's bit reservoir reaches back up to 511 bytes
    // and its sound overlaps the frame before, so four frames before the target are enough at
    // 64 kbit/s. The first frames after a reset may come out as silence marked damaged.
    virtual void reset() = 0;

    // The number of output frames decode() gives for this block, read without decoding it.
    static qint64 outputFrameCount(const AudioFormat &format, QByteArrayView body, SoundSource source);

protected:
    AudioDecoder() = default;
};

} // namespace media
