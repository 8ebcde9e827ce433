#include "media/ffmpeg.h"

extern "C" {
#include <libavutil/log.h>
}

#include <algorithm>
#include <mutex>

namespace media::ffmpeg {

CodecContext openDecoder(AVCodecID id, const std::function<void(AVCodecContext *)> &configure)
{
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });

    const AVCodec *codec = avcodec_find_decoder(id);
    if (!codec)
        return {};
    CodecContext context(avcodec_alloc_context3(codec));
    if (!context)
        return {};
    context->thread_count = 1;
    // Flash's Sorenson decoder transforms in floating point; the integer transforms differ from it by
    // a level here and there, and the difference carries on through the predicted pictures.
    context->idct_algo = FF_IDCT_FAAN;
    configure(context.get());
    if (avcodec_open2(context.get(), codec, nullptr) < 0)
        return {};
    return context;
}

bool PacketFeeder::send(AVCodecContext *context, QByteArrayView bytes, bool keyFrame)
{
    // Empty input is refused because libavcodec uses a packet without data to mean end of stream.
    // The upper bound keeps size plus padding within int.
    if (bytes.isEmpty() || bytes.size() > INT_MAX - AV_INPUT_BUFFER_PADDING_SIZE)
        return false;
    // Zeroes the padding too, which libavcodec's readers may run into past the last byte.
    m_buffer.assign(size_t(bytes.size()) + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    std::copy(bytes.begin(), bytes.end(), m_buffer.begin());
    m_packet->data = m_buffer.data();
    m_packet->size = int(bytes.size());
    m_packet->flags = keyFrame ? AV_PKT_FLAG_KEY : 0;
    return avcodec_send_packet(context, m_packet.get()) >= 0;
}

namespace {

// libswscale takes frames whose planes are counted references; these planes belong to the caller
// and outlive the conversion, so the references own nothing.
bool lend(AVFrame *frame, const Planes &planes, int width, int height, AVPixelFormat format)
{
    // Clears what an earlier call may have left, as when convert() stopped after lending only the
    // source.
    av_frame_unref(frame);
    frame->buf[0] = av_buffer_create(
        planes.data[0], 1, [](void *, uint8_t *) {}, nullptr, 0);
    if (!frame->buf[0])
        return false;
    for (size_t plane = 0; plane < planes.data.size(); ++plane) {
        frame->data[plane] = planes.data[plane];
        frame->linesize[plane] = planes.strides[plane];
    }
    frame->width = width;
    frame->height = height;
    frame->format = format;
    return true;
}

} // namespace

bool BandScaler::setUp(int sourceWidth, int sourceHeight, AVPixelFormat sourceFormat, int width, int height,
                       AVPixelFormat format, int flags)
{
    // A context that does not fit is freed, whether or not a new one can be made.
    m_context.reset(sws_getCachedContext(m_context.release(), sourceWidth, sourceHeight, sourceFormat, width, height,
                                         format, flags, nullptr, nullptr, nullptr));
    if (!m_context)
        return false;
    // Kept for lend(), which has to describe the frames exactly as the context expects them.
    m_sourceWidth = sourceWidth;
    m_sourceHeight = sourceHeight;
    m_sourceFormat = sourceFormat;
    m_width = width;
    m_height = height;
    m_format = format;
    return true;
}

int BandScaler::alignment() const { return m_context ? int(sws_receive_slice_alignment(m_context.get())) : 1; }

bool BandScaler::convert(const Planes &source, const Planes &target, const std::vector<std::pair<int, int>> &bands)
{
    if (!m_context || !lend(m_source.get(), source, m_sourceWidth, m_sourceHeight, m_sourceFormat) ||
        !lend(m_target.get(), target, m_width, m_height, m_format))
        return false;
    bool converted = sws_frame_start(m_context.get(), m_target.get(), m_source.get()) >= 0 &&
                     sws_send_slice(m_context.get(), 0, unsigned(m_sourceHeight)) >= 0;
    for (const auto &[top, bottom] : bands) {
        if (converted && top < bottom)
            converted = sws_receive_slice(m_context.get(), unsigned(top), unsigned(bottom - top)) >= 0;
    }
    // Reached after a failed slice as well: it drops libswscale's references, and the two unrefs
    // drop ours, so no pointer to the caller's planes stays behind.
    sws_frame_end(m_context.get());
    av_frame_unref(m_source.get());
    av_frame_unref(m_target.get());
    return converted;
}

} // namespace media::ffmpeg
