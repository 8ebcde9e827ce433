/*
 * Decodes bitmap tags in two stages. The decode functions split a tag into its fields and views of
 * the still compressed data, so the tag's bytes must outlive the result. The inflate functions
 * expand that data later: they check the pixel count first, then pass on the exact number of bytes
 * the image needs.
 */
#include "swf/bitmap.h"

#include "swf/inflate.h"
#include "swf/tagdecoding.h"

namespace swf {

namespace {

// Flash Player's own limit on a bitmap's pixels; it also bounds what a zlib bomb can make us allocate.
constexpr qsizetype maxPixels = 0xFFFFFF;

Error tooManyPixels(int width, int height)
{
    return Error{ErrorCode::TooLarge, QStringLiteral("%1 x %2 pixels").arg(width).arg(height)};
}

} // namespace

// Judged by the leading bytes alone, not by the tag version. Data that is empty or matches no
// signature is Unknown.
ImageKind DefineBitsJpeg::kind() const
{
    if (imageData.startsWith("\x89PNG\r\n\x1a\n"))
        return ImageKind::Png;
    if (imageData.startsWith("GIF89a") || imageData.startsWith("GIF87a"))
        return ImageKind::Gif;
    if (imageData.startsWith("\xff\xd8") || imageData.startsWith("\xff\xd9\xff\xd8"))
        return ImageKind::Jpeg;
    return ImageKind::Unknown;
}

Result<JpegTables> decodeJpegTables(const Tag &tag)
{
    if (auto wrong = detail::checkTag(tag, {TagCode::JpegTables}))
        return *wrong;
    return JpegTables{tag.body};
}

Result<DefineBitsJpeg> decodeDefineBitsJpeg(const Tag &tag)
{
    if (auto wrong = detail::checkTag(
            tag, {TagCode::DefineBits, TagCode::DefineBitsJpeg2, TagCode::DefineBitsJpeg3, TagCode::DefineBitsJpeg4}))
        return *wrong;
    ByteReader reader(tag.body);
    DefineBitsJpeg bits;
    // checkTag has let only four codes through, so the last branch can only be DefineBitsJPEG4.
    bits.version = tag.is(TagCode::DefineBits)        ? 1
                   : tag.is(TagCode::DefineBitsJpeg2) ? 2
                   : tag.is(TagCode::DefineBitsJpeg3) ? 3
                                                      : 4;
    bits.id = reader.u16();
    // From version 3 a stored size divides the image from the alpha data behind it; earlier
    // versions have no size and the image takes the rest.
    if (bits.version >= 3) {
        const quint32 imageSize = reader.u32();
        // The deblocking value sits between the size and the image and is not counted in that
        // size.
        if (bits.version == 4)
            bits.deblockParam = reader.fixed8();
        bits.imageData = reader.bytes(qsizetype(imageSize));
        bits.alphaData = reader.rest();
    } else {
        bits.imageData = reader.rest();
    }
    return detail::finish(reader, tag, bits);
}

// The tag does not store the dimensions, so the caller has to supply them from the decoded JPEG.
Result<QByteArray> inflateJpegAlpha(const DefineBitsJpeg &bits, int width, int height)
{
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF)
        return Error{ErrorCode::BadValue, QStringLiteral("%1 x %2 pixels").arg(width).arg(height)};
    // Widened before multiplying, as the product of two sides can exceed an int. 4096 x 4096 is
    // 16777216 pixels, one over the limit, and fails; 4096 x 4095 passes.
    if (qsizetype(width) * height > maxPixels)
        return tooManyPixels(width, height);
    return inflateZlibPrefix(bits.alphaData, qsizetype(width) * height);
}

qsizetype DefineBitsLossless::rowBytes() const
{
    switch (format) {
    case LosslessFormat::ColorMapped8:
        // Rounds up to a multiple of 4: width 5 gives (5 + 3) & ~3 = 8, and width 4 stays 4.
        return (qsizetype(width) + 3) & ~qsizetype(3);
    case LosslessFormat::Rgb15:
        // Two bytes a pixel, then the same rounding: width 3 is 6 bytes, padded to 8.
        return (qsizetype(width) * 2 + 3) & ~qsizetype(3);
    case LosslessFormat::Rgb32:
        return qsizetype(width) * 4;
    }
    // Reached only for a value outside the three formats.
    return 0;
}

qsizetype DefineBitsLossless::inflatedSize() const
{
    // A version 2 image of 10 x 10 with 256 colours needs 256 * 4 = 1024 bytes of table and 12 *
    // 10 of rows, 1144 in all. Without a colour table this term is 0.
    const qsizetype table = qsizetype(colorTableSize) * (hasAlpha() ? 4 : 3);
    return table + rowBytes() * height;
}

Result<DefineBitsLossless> decodeDefineBitsLossless(const Tag &tag)
{
    if (auto wrong = detail::checkTag(tag, {TagCode::DefineBitsLossless, TagCode::DefineBitsLossless2}))
        return *wrong;
    ByteReader reader(tag.body);
    DefineBitsLossless bits;
    bits.version = tag.is(TagCode::DefineBitsLossless2) ? 2 : 1;
    bits.id = reader.u16();
    const quint8 format = reader.u8();
    // RGB15 in DefineBitsLossless2 is outside the format, yet Flash shows it.
    if (format < 3 || format > 5)
        reader.reject();
    bits.format = LosslessFormat(format);
    bits.width = reader.u16();
    bits.height = reader.u16();
    // Only this format stores the extra byte; reading it for the others would eat the first byte
    // of the zlib data. The sum is an int, so 255 becomes 256 and does not wrap.
    if (bits.format == LosslessFormat::ColorMapped8)
        bits.colorTableSize = reader.u8() + 1;
    bits.zlibData = reader.rest();
    return detail::finish(reader, tag, bits);
}

Result<QByteArray> inflateLossless(const DefineBitsLossless &bits)
{
    // The limit counts pixels, not bytes: at four bytes each an accepted image can still need
    // nearly 64 MiB.
    if (qsizetype(bits.width) * bits.height > maxPixels)
        return tooManyPixels(bits.width, bits.height);
    // Encoders pad the data at times: the bytes past the image are ignored.
    return inflateZlibPrefix(bits.zlibData, bits.inflatedSize());
}

} // namespace swf
