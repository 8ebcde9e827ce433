// Feeds the audio and video decoders random blocks. The first byte picks a decoder, the rest is a
// run of blocks, each a 16-bit little-endian length and that many bytes; halfway the decoder is reset.

#include "media/audiodecoder.h"
#include "media/videodecoder.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// clang-format off
constexpr std::array<media::AudioFormat, 10> audioFormats{{
    {media::AudioCodec::PcmNativeEndian, 5512, 8, 1},
    {media::AudioCodec::PcmLittleEndian, 44100, 16, 2},
    {media::AudioCodec::Adpcm, 11025, 16, 1},
    {media::AudioCodec::Adpcm, 44100, 16, 2},
    {media::AudioCodec::Mp3, 22050, 16, 1},
    {media::AudioCodec::Mp3, 44100, 16, 2},
    {media::AudioCodec::Nellymoser16kHz, 16000, 16, 1},
    {media::AudioCodec::Nellymoser8kHz, 8000, 16, 1},
    {media::AudioCodec::Nellymoser, 22050, 16, 1},
    {media::AudioCodec::PcmNativeEndian, 22050, 16, 1},
}};
constexpr std::array<media::VideoFormat, 9> videoFormats{{
    {media::VideoCodec::SorensonH263, 96, 64, media::VideoDeblocking::PerPicture},
    {media::VideoCodec::SorensonH263, 160, 120, media::VideoDeblocking::Level1},
    {media::VideoCodec::ScreenVideo, 96, 64, media::VideoDeblocking::PerPicture},
    {media::VideoCodec::Vp6, 96, 64, media::VideoDeblocking::PerPicture},
    {media::VideoCodec::Vp6Alpha, 96, 64, media::VideoDeblocking::PerPicture},
    {media::VideoCodec::ScreenVideo2, 96, 64, media::VideoDeblocking::PerPicture},
    {media::VideoCodec::Vp6, 50, 30, media::VideoDeblocking::PerPicture},
    {media::VideoCodec::SorensonH263, 98, 74, media::VideoDeblocking::PerPicture},
    {media::VideoCodec::ScreenVideo, 100, 70, media::VideoDeblocking::PerPicture},
}};
constexpr std::array<media::SoundSource, 3> sources{
    media::SoundSource::StreamBlock, media::SoundSource::EventSound, media::SoundSource::CodecData,
};
// clang-format on

QList<QByteArrayView> blocksOf(QByteArrayView data)
{
    QList<QByteArrayView> blocks;
    while (data.size() >= 2) {
        // A length larger than what is left is cut down to it: the bytes 05 00 AA give one block
        // holding just AA. A length of zero gives an empty block, and a lone byte at the end is
        // dropped. The blocks are views, so the input must outlive them.
        const qsizetype length = qMin<qsizetype>(quint8(data[0]) | quint8(data[1]) << 8, data.size() - 2);
        blocks.append(data.sliced(2, length));
        data = data.sliced(2 + length);
    }
    return blocks;
}

void fuzzAudio(const media::AudioFormat &format, media::SoundSource source, const QList<QByteArrayView> &blocks)
{
    // Each format in the table is one the decoder must support, so an empty result is a failure
    // here, not an input to skip.
    const auto decoder = media::AudioDecoder::create(format);
    if (!decoder)
        std::abort();
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        // With five blocks the reset comes before the third; with a single block it comes before
        // that one, on a decoder that has seen nothing.
        if (i == blocks.size() / 2)
            decoder->reset();
        // The counts are thrown away: both calls are there to run the length readers over the same
        // random bytes as the decoder.
        format.sampleCount(blocks[i], source);
        media::AudioDecoder::outputFrameCount(format, blocks[i], source);
        const media::DecodedAudio audio = decoder->decode(blocks[i], source);
        // Samples are interleaved stereo, so an odd number would mean half a frame.
        if (audio.samples.size() % 2 != 0)
            std::abort();
    }
}

// Every pixel that differs from the picture before lies in the area the decoder says changed, and
// that area lies in the picture.
bool changesWithin(const QImage &before, const QImage &after, const QRegion &changed)
{
    // What remains after cutting out the picture's rectangle lies outside it. For a null picture
    // that rectangle is empty, so a reported change fails here.
    if (!(changed - after.rect()).isEmpty())
        return false;
    if (after.isNull())
        return changed.isEmpty();
    // With no earlier picture to compare with, the whole of the first one must be reported as
    // changed.
    if (before.isNull())
        return changed == QRegion(after.rect());
    for (int y = 0; y < after.height(); ++y) {
        for (int x = 0; x < after.width(); ++x) {
            if (before.pixel(x, y) != after.pixel(x, y) && !changed.contains(QPoint(x, y)))
                return false;
        }
    }
    return true;
}

void fuzzVideo(const media::VideoFormat &format, const QList<QByteArrayView> &blocks)
{
    const auto decoder = media::VideoDecoder::create(format);
    if (!decoder)
        std::abort();
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        if (i == blocks.size() / 2)
            decoder->reset();
        media::VideoFormat::isKeyFrame(format.codec, blocks[i]);
        // QImage::copy() is deep, so the old pixels stay as they were even if decode() draws into
        // the same memory.
        const QImage before = decoder->picture().copy();
        decoder->decode(blocks[i]);
        const QImage &picture = decoder->picture();
        // The size has to be checked before changesWithin(), which reads both pictures at the same
        // coordinates and takes its bounds from the new one alone.
        if (!picture.isNull() && picture.size() != QSize(format.width, format.height))
            std::abort();
        if (!changesWithin(before, picture, decoder->changedArea()))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const unsigned selector = data[0];
    const QList<QByteArrayView> blocks = blocksOf(QByteArrayView(data + 1, qsizetype(size - 1)));
    // Each audio format is paired with each source, and the video formats follow: 10 × 3 + 9 = 39
    // choices. A first byte of 46 gives choice 7, audio format 7 / 3 = 2 with source 7 % 3 = 1; a
    // first byte of 32 gives video format 32 - 30 = 2.
    const unsigned choices = unsigned(audioFormats.size() * sources.size() + videoFormats.size());
    const unsigned choice = selector % choices;
    if (choice < audioFormats.size() * sources.size())
        fuzzAudio(audioFormats[choice / sources.size()], sources[choice % sources.size()], blocks);
    else
        fuzzVideo(videoFormats[choice - audioFormats.size() * sources.size()], blocks);
    return 0;
}
