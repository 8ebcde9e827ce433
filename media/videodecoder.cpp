#include "media/videodecoder.h"

#include "media/deblockfilter.h"
#include "media/ffmpeg.h"
#include "media/h263header.h"
#include "media/picturechanges.h"
#include "media/screenvideopacket.h"
#include "media/yuvconversion.h"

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

ffmpeg::Planes planesOf(const AVFrame *frame)
{
    ffmpeg::Planes planes;
    for (size_t plane = 0; plane < planes.data.size(); ++plane) {
        planes.data[plane] = frame->data[plane];
        planes.strides[plane] = frame->linesize[plane];
    }
    return planes;
}

YuvPlanes yuvPlanesOf(const ffmpeg::Planes &all)
{
    YuvPlanes planes;
    std::copy_n(all.data.begin(), planes.data.size(), planes.data.begin());
    std::copy_n(all.strides.begin(), planes.strides.size(), planes.strides.begin());
    return planes;
}

// How far a changed 4:2:0 sample reaches in the shown picture: the colour interpolation of the
// conversion takes two pixels; the deblocking filter takes three samples more, and a colour sample
// covers two pixels.
constexpr int convertedReach = 2;
constexpr int filteredReach = 2 * 3 + convertedReach;
// The bands of rows filtered and converted again start and end on whole blocks of colour samples.
constexpr int bandAlignment = 16;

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
            if (!shown)
                forgetPrevious();
            return shown;
        });
        return accepted && shown ? Result::NewPicture : Result::Damaged;
    }

    const QImage &picture() const override { return m_picture; }

    QRegion changedArea() const override { return m_changed; }

    void reset() override { avcodec_flush_buffers(m_context.get()); }

private:
    // A 4:2:0 picture shown at its own size is compared with the one before it, kept as the decoder
    // gave it, and only the rows around what changed are deblocked and converted again. Any other
    // picture is converted whole and compared once converted.
    bool show(const AVFrame *frame, const std::optional<H263PictureHeader> &header)
    {
        const auto *descriptor = av_pix_fmt_desc_get(AVPixelFormat(frame->format));
        if (!descriptor || frame->width <= 0 || frame->height <= 0)
            return false;
        const bool withAlpha = frame->format == AV_PIX_FMT_YUVA420P;
        // VP6 codes whole macroblocks; the declared size cuts off the padding at the right and bottom.
        const bool vp6 = m_format.codec == VideoCodec::Vp6 || m_format.codec == VideoCodec::Vp6Alpha;
        const int width = vp6 ? std::min(frame->width, m_format.width) : frame->width;
        const int height = vp6 ? std::min(frame->height, m_format.height) : frame->height;
        const QSize size(m_format.width, m_format.height);
        // A 4:2:0 picture at its own size is converted as Flash converted it; any other is scaled.
        const bool ownSize = QSize(width, height) == size;
        const bool flashConversion = ownSize && (frame->format == AV_PIX_FMT_YUV420P || withAlpha);
        // The alpha plane of VP6A is scaled on its own and joined below.
        const AVPixelFormat sourceFormat = withAlpha ? AV_PIX_FMT_YUV420P : AVPixelFormat(frame->format);
        if (!flashConversion && !m_scaler.setUp(width, height, sourceFormat, m_format.width, m_format.height,
                                                imagePixelFormat, SWS_BILINEAR | SWS_FULL_CHR_H_INT))
            return false;
        const int strength =
            header && wantsDeblocking(*header) ? DeblockFilter::strengthForQuantizer(header->quantizer) : 0;
        const bool planar = frame->format == AV_PIX_FMT_YUV420P && ownSize;
        if (!planar)
            forgetPrevious();
        const bool follows = planar && followsPrevious(frame, strength);
        const QRegion changed =
            follows ? changedYuvBlocks(yuvPlanesOf(planesOf(m_previous.get())), yuvPlanesOf(planesOf(frame)), size,
                                       strength > 0 ? filteredReach : convertedReach)
                    : QRegion(QRect(QPoint(), size));
        if (follows && changed.isEmpty()) {
            keepAsPrevious(frame, strength);
            return true;
        }

        ffmpeg::Planes source = planesOf(frame);
        if (strength > 0)
            source = deblock(frame, strength,
                             follows ? rowBands(changed, bandAlignment, height) : std::vector<RowBand>{{0, height}});

        // Converted into the spare picture, which becomes the shown one: a failed conversion keeps
        // the last good picture, and a copy a caller keeps is never written to. The spare holds the
        // picture before the shown one, unless it had to be made anew.
        const QImage::Format format = withAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
        if (m_spare.isNull() || !m_spare.isDetached() || m_spare.format() != format) {
            m_spare = paddedPicture(m_format.width, m_format.height, format);
            m_spareChange = QRect(QPoint(), size);
        }
        if (m_spare.isNull())
            return false;
        const QRegion spareChange = std::exchange(m_spareChange, QRect(QPoint(), size));
        if (flashConversion) {
            const YuvPlanes planes = yuvPlanesOf(source);
            for (const auto &[top, bottom] :
                 follows ? rowBands(changed + spareChange, bandAlignment, height) : std::vector<RowBand>{{0, height}})
                convertYuvRows(planes, m_spare, top, bottom);
        } else {
            ffmpeg::Planes target;
            target.data[0] = m_spare.bits();
            target.strides[0] = int(m_spare.bytesPerLine());
            const int alignment = m_scaler.alignment();
            const bool byBands = follows && alignment > 0 && bandAlignment % alignment == 0;
            if (!(byBands ? m_scaler.convert(source, target, rowBands(changed + spareChange, bandAlignment, height))
                          : m_scaler.convertAll(source, target)))
                return false;
        }
        if (withAlpha) {
            if (!scaleAlpha(frame, width, height))
                return false;
            joinAlpha(m_spare);
        }
        // One packet may give more than one picture: the caller is told all they changed, and the
        // spare, which held the picture before this one, differs by this one's change alone.
        const QRegion change = follows ? changed : changedBlocks(m_picture, m_spare);
        m_changed += change;
        m_spareChange = change;
        std::swap(m_picture, m_spare);
        if (planar)
            keepAsPrevious(frame, strength);
        return true;
    }

    bool followsPrevious(const AVFrame *frame, int strength) const
    {
        const AVFrame *previous = m_previous.get();
        return previous->buf[0] && previous->width == frame->width && previous->height == frame->height &&
               previous->format == frame->format && m_previousStrength == strength && !m_picture.isNull();
    }

    // Without memory for the reference the next picture is only filtered and converted whole.
    void keepAsPrevious(const AVFrame *frame, int strength)
    {
        av_frame_unref(m_previous.get());
        m_previousStrength = strength;
        if (av_frame_ref(m_previous.get(), frame) < 0)
            forgetPrevious();
    }

    // After a picture that was not shown, or not compared, the next is filtered and converted whole.
    void forgetPrevious() { av_frame_unref(m_previous.get()); }

    // The filtered planes follow the decoder's: the decoder predicts the next picture from the
    // unfiltered one. Only the rows of `bands` are filtered again.
    ffmpeg::Planes deblock(const AVFrame *frame, int strength, const std::vector<RowBand> &bands)
    {
        ffmpeg::Planes filtered;
        for (size_t plane = 0; plane < m_filtered.size(); ++plane) {
            const int chroma = plane == 0 ? 0 : 1;
            const int width = (frame->width + chroma) >> chroma;
            const int height = (frame->height + chroma) >> chroma;
            PaddedPlane &out = m_filtered[plane];
            if (out.width != width || out.height != height)
                out.resize(width, height);
            for (const auto &[top, bottom] : bands) {
                DeblockFilter::applyToRows(frame->data[plane], frame->linesize[plane], out.bytes.data(), out.stride,
                                           width, height, top >> chroma, (bottom + chroma) >> chroma, strength,
                                           m_scratch);
            }
            filtered.data[plane] = out.bytes.data();
            filtered.strides[plane] = out.stride;
        }
        return filtered;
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

    bool scaleAlpha(const AVFrame *frame, int width, int height)
    {
        if (!m_alphaScaler.setUp(width, height, AV_PIX_FMT_GRAY8, m_format.width, m_format.height, AV_PIX_FMT_GRAY8,
                                 SWS_BILINEAR))
            return false;
        m_alpha.resize(m_format.width, m_format.height);
        ffmpeg::Planes source;
        source.data[0] = frame->data[3];
        source.strides[0] = frame->linesize[3];
        ffmpeg::Planes target;
        target.data[0] = m_alpha.bytes.data();
        target.strides[0] = m_alpha.stride;
        return m_alphaScaler.convertAll(source, target);
    }

    VideoFormat m_format;
    ffmpeg::CodecContext m_context;
    ffmpeg::PacketFeeder m_feeder;
    ffmpeg::BandScaler m_scaler;
    ffmpeg::BandScaler m_alphaScaler;
    // The last 4:2:0 picture shown, as the decoder gave it, and the strength it was deblocked with.
    ffmpeg::Frame m_previous{av_frame_alloc()};
    int m_previousStrength = 0;
    std::array<PaddedPlane, 3> m_filtered;
    std::vector<uint8_t> m_scratch;
    PaddedPlane m_alpha;
    QImage m_picture;
    QImage m_spare;
    QRegion m_spareChange; // where the spare differs from the picture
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
