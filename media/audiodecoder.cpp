/*
 * Turns SWF sound blocks into 44.1 kHz 16-bit stereo by way of FFmpeg. decode() takes off the
 * block's header, then feeds MP3 frame by frame and the other codecs as one packet;
 * StereoResampler converts each decoded frame and appends it to the result. What can't be decoded
 * becomes silence of its expected length, where that is known, and marks the result damaged, so
 * that later sound keeps its place. outputFrames() gives the lengths both for that silence and for
 * outputFrameCount().
 */
#include "media/audiodecoder.h"

#include "media/ffmpeg.h"
#include "media/mp3frames.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

#include <algorithm>

namespace media {

namespace {

// Output frames for `samples` input samples at `rate`. Flash's 5.5 kHz is exactly 44100 / 8.
qint64 outputFrames(qint64 samples, int rate)
{
    if (rate <= 0)
        return 0;
    // Using the nominal 5512 would drift: 4096 samples are 32768 frames here, but 32771 by the
    // formula below.
    if (rate == 5512)
        return samples * 8;
    // Adding half the rate rounds to the nearest frame: 256 samples at 16000 Hz are 705.6 frames,
    // so 706.
    return (samples * AudioDecoder::outputRate + rate / 2) / rate;
}

AVCodecID codecId(const AudioFormat &format)
{
    switch (format.codec) {
    case AudioCodec::PcmNativeEndian:
    case AudioCodec::PcmLittleEndian:
        return format.bitsPerSample == 8 ? AV_CODEC_ID_PCM_U8 : AV_CODEC_ID_PCM_S16LE;
    case AudioCodec::Adpcm:
        return AV_CODEC_ID_ADPCM_SWF;
    case AudioCodec::Mp3:
        return AV_CODEC_ID_MP3;
    case AudioCodec::Nellymoser16kHz:
    case AudioCodec::Nellymoser8kHz:
    case AudioCodec::Nellymoser:
        return AV_CODEC_ID_NELLYMOSER;
    }
    return AV_CODEC_ID_NONE;
}

// Converts decoded frames to 16-bit stereo at the output rate. Mono is copied to both sides at full
// level (libswresample's own mono-to-stereo mix would lower it by 3 dB).
class StereoResampler final
{
public:
    StereoResampler() = default;
    Q_DISABLE_COPY_MOVE(StereoResampler)

    bool convert(const AVFrame *frame, std::vector<qint16> &out)
    {
        const int channels = frame->ch_layout.nb_channels;
        if (channels < 1 || channels > 2 || frame->sample_rate <= 0 || frame->nb_samples <= 0)
            return false;
        // MP3 frames carry their own rate and channels, so the input can change between two
        // frames. The context is then rebuilt, as it is after reset() has emptied it.
        if (!m_context || frame->sample_rate != m_rate || channels != m_channels || frame->format != m_format) {
            if (!configure(frame->sample_rate, channels, AVSampleFormat(frame->format)))
                return false;
        }
        // This is an upper bound that includes samples held back from earlier calls; the buffer is
        // sized by it, and only the frames really produced are appended.
        const int capacity = swr_get_out_samples(m_context.get(), frame->nb_samples);
        if (capacity < 0)
            return false;
        m_buffer.resize(size_t(capacity) * size_t(channels));
        auto *target = reinterpret_cast<uint8_t *>(m_buffer.data());
        const int produced = swr_convert(m_context.get(), &target, capacity,
                                         const_cast<const uint8_t **>(frame->extended_data), frame->nb_samples);
        if (produced < 0)
            return false;
        // The resampler holds back its filter's half length; silence in front of the first output
        // keeps every block at its exact length.
        if (!m_primed) {
            // For example, 576 samples at 22050 Hz should give 1152 frames; if 1136 come out, 16
            // silent frames (32 zeros) go in front. It happens once per context, as later calls
            // also receive what was held back before.
            const qint64 missing = outputFrames(frame->nb_samples, m_rate) - produced;
            out.insert(out.end(), size_t(std::max<qint64>(missing, 0)) * 2, 0);
            m_primed = true;
        }
        append(produced, out);
        return true;
    }

    // Emptying the context is enough: the next convert() calls configure(), which clears m_primed,
    // so the filter delay is filled with silence again.
    void reset() { m_context.reset(); }

private:
    bool configure(int rate, int channels, AVSampleFormat format)
    {
        m_context.reset();
        AVChannelLayout layout;
        av_channel_layout_default(&layout, channels);
        // 5.5 kHz is 5512.5 Hz: the same ratio in whole numbers.
        const int inRate = rate == 5512 ? 11025 : rate;
        // 88200 / 11025 is the factor of 8 that outputFrames() uses, so the expected and the
        // resampled lengths agree.
        const int outRate = rate == 5512 ? 2 * AudioDecoder::outputRate : AudioDecoder::outputRate;
        SwrContext *context = nullptr;
        // The same layout goes in and out, so libswresample never mixes channels; append() does
        // the doubling of mono.
        if (swr_alloc_set_opts2(&context, &layout, AV_SAMPLE_FMT_S16, outRate, &layout, format, inRate, 0, nullptr) < 0)
            return false;
        // Ownership is taken before swr_init(), so a failure there frees the context, and the
        // empty pointer makes the next frame try again.
        m_context.reset(context);
        if (swr_init(context) < 0) {
            m_context.reset();
            return false;
        }
        m_rate = rate;
        m_channels = channels;
        m_format = format;
        m_primed = false;
        return true;
    }

    void append(int frames, std::vector<qint16> &out) const
    {
        if (m_channels == 2) {
            out.insert(out.end(), m_buffer.begin(), m_buffer.begin() + qsizetype(frames) * 2);
            return;
        }
        out.reserve(out.size() + size_t(frames) * 2);
        for (int i = 0; i < frames; ++i) {
            out.push_back(m_buffer[size_t(i)]);
            out.push_back(m_buffer[size_t(i)]);
        }
    }

    ffmpeg::Resampler m_context;
    // These describe the input the context was built for, as the frame states it: 5512 stays 5512
    // here, not the 11025 handed to libswresample.
    int m_rate = 0;
    int m_channels = 0;
    int m_format = AV_SAMPLE_FMT_NONE;
    bool m_primed = false;
    std::vector<qint16> m_buffer;
};

class FfmpegAudioDecoder final : public AudioDecoder
{
public:
    FfmpegAudioDecoder(const AudioFormat &format, ffmpeg::CodecContext context)
        : m_format(format), m_context(std::move(context))
    {
    }
    Q_DISABLE_COPY_MOVE(FfmpegAudioDecoder)

    DecodedAudio decode(QByteArrayView body, SoundSource source) override
    {
        DecodedAudio result;
        const QByteArrayView data = m_format.codecData(body, source);
        if (m_format.codec == AudioCodec::Mp3)
            decodeMp3(data, body, source, result);
        else if (!data.isEmpty())
            decodeWhole(data, result);
        return result;
    }

    void reset() override
    {
        // Both histories have to go: the codec's own state and the samples waiting in the
        // resampler. Otherwise sound from the old position would leak into the new one.
        avcodec_flush_buffers(m_context.get());
        m_resampler.reset();
    }

private:
    // MP3 goes to the decoder one frame at a time, so a damaged frame costs only its own length.
    void decodeMp3(QByteArrayView data, QByteArrayView body, SoundSource source, DecodedAudio &result)
    {
        Mp3FrameSplitter splitter(data);
        bool anyFrame = false;
        while (const auto frame = splitter.next()) {
            anyFrame = true;
            if (!frame->complete || !feed(frame->bytes, result.samples)) {
                appendSilence(outputFrames(frame->header.samples, frame->header.sampleRate), result);
            }
        }
        // Skipped bytes belong to no frame, so their length is unknown; they set the flag but add
        // no silence.
        if (splitter.skippedBytes() > 0)
            result.damaged = true;
        // A stream block whose frames are all unreadable still says how long it is.
        if (!anyFrame && source == SoundSource::StreamBlock && body.size() >= 2 && !data.isEmpty()) {
            // The stream block's header opens with its sample count, low byte first: 40 02 in hex
            // is 576. It counts at the tag's rate, as no frame header is there to give another. A
            // block with nothing after its header never gets here and stays undamaged.
            const int samples = quint8(body[0]) | quint8(body[1]) << 8;
            appendSilence(outputFrames(samples, m_format.sampleRate), result);
        }
    }

    void decodeWhole(QByteArrayView data, DecodedAudio &result)
    {
        const size_t start = result.samples.size();
        if (feed(data, result.samples))
            return;
        // Part of the block may have been appended before the failure. It is cut off, so that the
        // silence stands for the whole block and the length comes out right.
        result.samples.resize(start);
        const qint64 expected = m_format.sampleCount(data, SoundSource::CodecData);
        appendSilence(outputFrames(expected, m_format.sampleRate), result);
    }

    bool feed(QByteArrayView bytes, std::vector<qint16> &out)
    {
        return m_feeder.feed(m_context.get(), bytes, true, [&](const AVFrame *frame) {
            // A frame that FFmpeg decoded with errors counts as failed, so the callers put silence
            // in its place.
            return frame->decode_error_flags == 0 && m_resampler.convert(frame, out);
        });
    }

    static void appendSilence(qint64 frames, DecodedAudio &result)
    {
        // The flag is set even when no frames are added; a negative count is taken as zero.
        result.damaged = true;
        result.samples.insert(result.samples.end(), size_t(std::max<qint64>(frames, 0)) * 2, 0);
    }

    AudioFormat m_format;
    ffmpeg::CodecContext m_context;
    ffmpeg::PacketFeeder m_feeder;
    StereoResampler m_resampler;
};

} // namespace

std::unique_ptr<AudioDecoder> AudioDecoder::create(const AudioFormat &format)
{
    if (format.channels < 1 || format.channels > 2 || format.sampleRate <= 0 ||
        (format.bitsPerSample != 8 && format.bitsPerSample != 16))
        return {};
    // PCM and ADPCM data don't state their rate or channels, so the decoder has to be given them
    // from the tag.
    auto context = ffmpeg::openDecoder(codecId(format), [&](AVCodecContext *settings) {
        settings->sample_rate = format.sampleRate;
        av_channel_layout_default(&settings->ch_layout, format.channels);
    });
    if (!context)
        return {};
    return std::make_unique<FfmpegAudioDecoder>(format, std::move(context));
}

qint64 AudioDecoder::outputFrameCount(const AudioFormat &format, QByteArrayView body, SoundSource source)
{
    const QByteArrayView data = format.codecData(body, source);
    if (format.codec != AudioCodec::Mp3)
        return outputFrames(format.sampleCount(data, SoundSource::CodecData), format.sampleRate);
    // Each frame is rounded by itself, as in decodeMp3(): two frames of 1152 samples at 48000 Hz
    // count 1058 + 1058 = 2116, where rounding their sum would give 2117.
    qint64 frames = 0;
    Mp3FrameSplitter splitter(data);
    while (const auto frame = splitter.next())
        frames += outputFrames(frame->header.samples, frame->header.sampleRate);
    return frames;
}

} // namespace media
