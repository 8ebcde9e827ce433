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
    configure(context.get());
    if (avcodec_open2(context.get(), codec, nullptr) < 0)
        return {};
    return context;
}

bool PacketFeeder::send(AVCodecContext *context, QByteArrayView bytes, bool keyFrame)
{
    if (bytes.isEmpty() || bytes.size() > INT_MAX - AV_INPUT_BUFFER_PADDING_SIZE)
        return false;
    m_buffer.assign(size_t(bytes.size()) + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    std::copy(bytes.begin(), bytes.end(), m_buffer.begin());
    m_packet->data = m_buffer.data();
    m_packet->size = int(bytes.size());
    m_packet->flags = keyFrame ? AV_PKT_FLAG_KEY : 0;
    return avcodec_send_packet(context, m_packet.get()) >= 0;
}

} // namespace media::ffmpeg
