#pragma once

// Owning handles for the FFmpeg objects the decoders keep, and what they share.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <QByteArrayView>

#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace media::ffmpeg {

struct CodecContextDeleter
{
    void operator()(AVCodecContext *context) const { avcodec_free_context(&context); }
};
struct FrameDeleter
{
    void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};
struct PacketDeleter
{
    void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};
struct ResamplerDeleter
{
    void operator()(SwrContext *context) const { swr_free(&context); }
};
struct ScalerDeleter
{
    void operator()(SwsContext *context) const { sws_freeContext(context); }
};

using CodecContext = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using Frame = std::unique_ptr<AVFrame, FrameDeleter>;
using Packet = std::unique_ptr<AVPacket, PacketDeleter>;
using Resampler = std::unique_ptr<SwrContext, ResamplerDeleter>;
using Scaler = std::unique_ptr<SwsContext, ScalerDeleter>;

// The planes of a picture as libswscale reads or writes them.
struct Planes
{
    std::array<uint8_t *, 4> data{};
    std::array<int, 4> strides{};
};

// One conversion of pictures between sizes and pixel formats, which can write some bands of rows of
// its output alone: a picture that changed in a few rows is converted there, the same as when the
// whole picture is.
class BandScaler final
{
public:
    BandScaler() = default;
    Q_DISABLE_COPY_MOVE(BandScaler)

    // False when libswscale cannot convert so.
    bool setUp(int sourceWidth, int sourceHeight, AVPixelFormat sourceFormat, int width, int height,
               AVPixelFormat format, int flags);
    // What the edges of bands inside the output must be multiples of.
    int alignment() const;
    // Converts the whole of `source` and writes the rows of `bands` of the output into `target`.
    bool convert(const Planes &source, const Planes &target, const std::vector<std::pair<int, int>> &bands);
    bool convertAll(const Planes &source, const Planes &target) { return convert(source, target, {{0, m_height}}); }

private:
    Scaler m_context;
    AVPixelFormat m_sourceFormat = AV_PIX_FMT_NONE;
    AVPixelFormat m_format = AV_PIX_FMT_NONE;
    int m_sourceWidth = 0;
    int m_sourceHeight = 0;
    int m_width = 0;
    int m_height = 0;
    Frame m_source{av_frame_alloc()};
    Frame m_target{av_frame_alloc()};
};

// A single-threaded decoder context, or empty when this FFmpeg has no such decoder. FFmpeg's own
// log stays quiet: damaged input is reported through our results, not on stderr.
CodecContext openDecoder(AVCodecID id, const std::function<void(AVCodecContext *)> &configure);

// Sends one packet (copied into a padded buffer, `keyFrame` setting its key flag) and hands every
// frame it yields to `onFrame`. False when the decoder rejected the packet or any frame of it.
class PacketFeeder final
{
public:
    PacketFeeder() = default;
    Q_DISABLE_COPY_MOVE(PacketFeeder)

    template <typename OnFrame>
    bool feed(AVCodecContext *context, QByteArrayView bytes, bool keyFrame, OnFrame &&onFrame)
    {
        if (!send(context, bytes, keyFrame))
            return false;
        for (;;) {
            const int status = avcodec_receive_frame(context, m_frame.get());
            if (status == AVERROR(EAGAIN) || status == AVERROR_EOF)
                return true;
            if (status < 0)
                return false;
            const bool accepted = onFrame(m_frame.get());
            av_frame_unref(m_frame.get());
            if (!accepted)
                return false;
        }
    }

private:
    bool send(AVCodecContext *context, QByteArrayView bytes, bool keyFrame);

    std::vector<uint8_t> m_buffer;
    Packet m_packet{av_packet_alloc()};
    Frame m_frame{av_frame_alloc()};
};

} // namespace media::ffmpeg
