#include "media/videodecoder.h"

#include "media/deblockfilter.h"
#include "media/ffmpeg.h"
#include "media/h263header.h"
#include "media/picturechanges.h"
#include "media/screenvideopacket.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <utility>

namespace media {

namespace {

constexpr int largestSide = 4096;

// QImage's 32-bit pixels are native-endian 0xAARRGGBB words.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr AVPixelFormat imagePixelFormat = AV_PIX_FMT_BGRA;
#else
constexpr AVPixelFormat imagePixelFormat = AV_PIX_FMT_ARGB;
#endif

AVCodecID codecId(VideoCodec codec)
{
    switch (codec) {
    case VideoCodec::SorensonH263:
        return AV_CODEC_ID_FLV1;
    case VideoCodec::ScreenVideo:
        return AV_CODEC_ID_FLASHSV;
    case VideoCodec::Vp6:
        return AV_CODEC_ID_VP6F;
    case VideoCodec::Vp6Alpha:
        return AV_CODEC_ID_VP6A;
    case VideoCodec::ScreenVideo2:
        return AV_CODEC_ID_FLASHSV2;
    case VideoCodec::None:
        break;
    }
    return AV_CODEC_ID_NONE;
}

// The layout of the planes and pictures libswscale reads or writes: its vector code runs past the
// end of rows and of the last row, and with rows of other lengths it leaves the last pixels out.
struct PaddedLayout
{
    static constexpr int alignment = 64;

    static int stride(int rowBytes) { return (rowBytes + alignment - 1) / alignment * alignment; }
    static size_t bytes(int stride, int rows) { return size_t(stride) * size_t(rows) + alignment; }
};

// A plane of one byte a sample.
struct PaddedPlane
{
    std::vector<uint8_t> bytes;
    int stride = 0;
    int width = 0;
    int height = 0;

    void resize(int samples, int rows)
    {
        width = samples;
        height = rows;
        stride = PaddedLayout::stride(samples);
        bytes.resize(PaddedLayout::bytes(stride, rows));
    }
    uint8_t *row(int y) { return bytes.data() + std::ptrdiff_t(y) * stride; }
};

// The Y, U and V planes of a 4:2:0 picture; `shown` once it became the picture shown.
struct PlaneSet
{
    std::array<PaddedPlane, 3> planes;
    bool shown = false;
};

// A picture that libswscale may write into directly; the buffer goes with the last copy of the image.
QImage paddedPicture(int width, int height, QImage::Format format)
{
    const int stride = PaddedLayout::stride(width * 4);
    auto *buffer =
        static_cast<uchar *>(std::aligned_alloc(PaddedLayout::alignment, PaddedLayout::bytes(stride, height)));
    if (!buffer)
        return {};
    return QImage(
        buffer, width, height, stride, format, [](void *data) { std::free(data); }, buffer);
}

// The planes a picture is converted from: the decoder's own, or copies of them (deblocked when asked).
struct SourcePlanes
{
    std::array<const uint8_t *, 4> data{};
    std::array<int, 4> strides{};
};

class FfmpegVideoDecoder final : public VideoDecoder
{
public:
    FfmpegVideoDecoder(const VideoFormat &format, ffmpeg::CodecContext context)
        : m_format(format), m_context(std::move(context))
    {
    }
    Q_DISABLE_COPY_MOVE(FfmpegVideoDecoder)

    Result decode(QByteArrayView frameData) override
    {
        QByteArrayView packet = frameData;
        std::optional<H263PictureHeader> header;
        switch (m_format.codec) {
        case VideoCodec::SorensonH263:
            header = H263PictureHeader::read(frameData);
            if (!header || header->width > largestSide || header->height > largestSide)
                return Result::Damaged;
            break;
        case VideoCodec::ScreenVideo:
        case VideoCodec::ScreenVideo2:
            packet = ScreenVideoPacket::packet(m_format.codec, frameData, m_format.width, m_format.height);
            break;
        case VideoCodec::Vp6Alpha:
            // An empty frame (its alpha offset alone, or nothing) repeats the last picture.
            if (frameData.size() <= 3)
                return Result::Unchanged;
            break;
        case VideoCodec::Vp6:
        case VideoCodec::None:
            break;
        }
        if (packet.isEmpty())
            return Result::Unchanged;

        m_changed = QRegion();
        bool shown = false;
        const bool keyFrame = VideoFormat::isKeyFrame(m_format.codec, frameData);
        const bool accepted = m_feeder.feed(m_context.get(), packet, keyFrame, [&](const AVFrame *frame) {
            if (frame->decode_error_flags != 0 || (frame->flags & AV_FRAME_FLAG_CORRUPT) != 0)
                return false;
            shown = show(frame, header);
            return shown;
        });
        return accepted && shown ? Result::NewPicture : Result::Damaged;
    }

    const QImage &picture() const override { return m_picture; }

    QRegion changedArea() const override { return m_changed; }

    void reset() override { avcodec_flush_buffers(m_context.get()); }

private:
    bool show(const AVFrame *frame, const std::optional<H263PictureHeader> &header)
    {
        const auto *descriptor = av_pix_fmt_desc_get(AVPixelFormat(frame->format));
        if (!descriptor || frame->width <= 0 || frame->height <= 0)
            return false;
        const bool withAlpha = frame->format == AV_PIX_FMT_YUVA420P;
        SourcePlanes source;
        for (size_t plane = 0; plane < source.data.size(); ++plane) {
            source.data[plane] = frame->data[plane];
            source.strides[plane] = frame->linesize[plane];
        }
        // 4:2:0 pictures are converted from copies of their planes, kept until the next picture to
        // find what it changed; those asking for it are deblocked there.
        const bool planar = frame->format == AV_PIX_FMT_YUV420P;
        if (!planar) {
            for (PlaneSet &set : m_planeSets)
                set.shown = false;
        } else {
            m_current ^= 1;
            m_planeSets[m_current].shown = false;
            copyPlanes(frame, m_planeSets[m_current], source);
            if (header && wantsDeblocking(*header))
                deblock(m_planeSets[m_current], DeblockFilter::strengthForQuantizer(header->quantizer));
        }

        // VP6 codes whole macroblocks; the declared size cuts off the padding at the right and bottom.
        const bool vp6 = m_format.codec == VideoCodec::Vp6 || m_format.codec == VideoCodec::Vp6Alpha;
        const int width = vp6 ? std::min(frame->width, m_format.width) : frame->width;
        const int height = vp6 ? std::min(frame->height, m_format.height) : frame->height;
        // The alpha plane of VP6A is scaled on its own and joined below.
        const AVPixelFormat sourceFormat = withAlpha ? AV_PIX_FMT_YUV420P : AVPixelFormat(frame->format);
        m_scaler.reset(sws_getCachedContext(m_scaler.release(), width, height, sourceFormat, m_format.width,
                                            m_format.height, imagePixelFormat, SWS_BILINEAR | SWS_FULL_CHR_H_INT,
                                            nullptr, nullptr, nullptr));
        if (!m_scaler)
            return false;
        // Converted into the spare picture, which becomes the shown one: a failed conversion keeps
        // the last good picture, and a copy a caller keeps is never written to.
        const QImage::Format format = withAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
        if (m_spare.isNull() || !m_spare.isDetached())
            m_spare = paddedPicture(m_format.width, m_format.height, format);
        if (m_spare.isNull())
            return false;
        uint8_t *target[4] = {m_spare.bits(), nullptr, nullptr, nullptr};
        const int targetStride[4] = {int(m_spare.bytesPerLine()), 0, 0, 0};
        if (sws_scale(m_scaler.get(), source.data.data(), source.strides.data(), 0, height, target, targetStride) <= 0)
            return false;
        if (withAlpha) {
            if (!scaleAlpha(frame, width, height))
                return false;
            joinAlpha(m_spare);
        }
        m_changed += planar ? changedSincePlanes(m_planeSets[m_current], m_planeSets[m_current ^ 1], width, height)
                            : changedBlocks(m_picture, m_spare);
        if (planar)
            m_planeSets[m_current].shown = true;
        std::swap(m_picture, m_spare);
        return true;
    }

    // The planes of a picture shown before give the change by comparing 4:2:0 samples, fewer than
    // the converted pixels; otherwise the pictures are compared.
    QRegion changedSincePlanes(const PlaneSet &now, const PlaneSet &before, int width, int height) const
    {
        const auto sameSize = [&](size_t plane) {
            return before.planes[plane].width == now.planes[plane].width &&
                   before.planes[plane].height == now.planes[plane].height;
        };
        if (!before.shown || m_picture.isNull() || width != m_format.width || height != m_format.height ||
            !sameSize(0) || !sameSize(1) || !sameSize(2))
            return changedBlocks(m_picture, m_spare);
        const auto planesOf = [](const PlaneSet &set) {
            YuvPlanes planes;
            for (size_t plane = 0; plane < planes.data.size(); ++plane) {
                planes.data[plane] = set.planes[plane].bytes.data();
                planes.strides[plane] = set.planes[plane].stride;
            }
            return planes;
        };
        return changedYuvBlocks(planesOf(before), planesOf(now), QSize(width, height));
    }

    // The colour of VP6A is premultiplied already: it is only kept within its alpha.
    void joinAlpha(QImage &picture)
    {
        for (int y = 0; y < m_format.height; ++y) {
            auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
            const uint8_t *alpha = m_alpha.row(y);
            for (int x = 0; x < m_format.width; ++x) {
                const int a = alpha[x];
                line[x] =
                    qRgba(std::min(qRed(line[x]), a), std::min(qGreen(line[x]), a), std::min(qBlue(line[x]), a), a);
            }
        }
    }

    bool wantsDeblocking(const H263PictureHeader &header) const
    {
        switch (m_format.deblocking) {
        case VideoDeblocking::PerPicture:
            return header.deblocking;
        case VideoDeblocking::Off:
            return false;
        case VideoDeblocking::Level1:
        case VideoDeblocking::Level2:
        case VideoDeblocking::Level3:
        case VideoDeblocking::Level4:
            break;
        }
        return true;
    }

    void copyPlanes(const AVFrame *frame, PlaneSet &set, SourcePlanes &source)
    {
        for (size_t plane = 0; plane < set.planes.size(); ++plane) {
            const int width = plane == 0 ? frame->width : (frame->width + 1) / 2;
            const int height = plane == 0 ? frame->height : (frame->height + 1) / 2;
            PaddedPlane &copy = set.planes[plane];
            copy.resize(width, height);
            for (int y = 0; y < height; ++y) {
                const uint8_t *row = frame->data[plane] + std::ptrdiff_t(y) * frame->linesize[plane];
                std::copy(row, row + width, copy.row(y));
            }
            source.data[plane] = copy.bytes.data();
            source.strides[plane] = copy.stride;
        }
    }

    // Filters the copies: the decoder predicts the next picture from the unfiltered one.
    static void deblock(PlaneSet &set, int strength)
    {
        for (PaddedPlane &plane : set.planes)
            DeblockFilter::apply(plane.bytes.data(), plane.stride, plane.width, plane.height, strength);
    }

    bool scaleAlpha(const AVFrame *frame, int width, int height)
    {
        m_alphaScaler.reset(sws_getCachedContext(m_alphaScaler.release(), width, height, AV_PIX_FMT_GRAY8,
                                                 m_format.width, m_format.height, AV_PIX_FMT_GRAY8, SWS_BILINEAR,
                                                 nullptr, nullptr, nullptr));
        if (!m_alphaScaler)
            return false;
        m_alpha.resize(m_format.width, m_format.height);
        const uint8_t *source[4] = {frame->data[3], nullptr, nullptr, nullptr};
        const int sourceStride[4] = {frame->linesize[3], 0, 0, 0};
        uint8_t *target[4] = {m_alpha.bytes.data(), nullptr, nullptr, nullptr};
        const int targetStride[4] = {m_alpha.stride, 0, 0, 0};
        return sws_scale(m_alphaScaler.get(), source, sourceStride, 0, height, target, targetStride) > 0;
    }

    VideoFormat m_format;
    ffmpeg::CodecContext m_context;
    ffmpeg::PacketFeeder m_feeder;
    ffmpeg::Scaler m_scaler;
    ffmpeg::Scaler m_alphaScaler;
    std::array<PlaneSet, 2> m_planeSets;
    int m_current = 0;
    PaddedPlane m_alpha;
    QImage m_picture;
    QImage m_spare;
    QRegion m_changed;
};

} // namespace

std::unique_ptr<VideoDecoder> VideoDecoder::create(const VideoFormat &format)
{
    if (format.codec == VideoCodec::None || format.width <= 0 || format.height <= 0 || format.width > largestSide ||
        format.height > largestSide)
        return {};
    auto context = ffmpeg::openDecoder(codecId(format.codec), [](AVCodecContext *) {});
    if (!context)
        return {};
    return std::make_unique<FfmpegVideoDecoder>(format, std::move(context));
}

} // namespace media
