/*
 * Decodes the leading bits of a frame, most significant bit first, into picture size, type,
 * deblocking flag and quantizer. The fields must be read in stream order, since each successful
 * BitReader::read() moves the position on. Truncated input or an unsupported value gives an empty
 * result.
 */
#include "media/h263header.h"

#include <array>

namespace media {

namespace {

class BitReader final
{
public:
    explicit BitReader(QByteArrayView bytes) : m_bytes(bytes) {}

    // Empty once the bits run out.
    std::optional<int> read(int count)
    {
        // Checked before any bit is taken, so a failed read leaves the position where it was.
        if (m_position + count > m_bytes.size() * 8)
            return std::nullopt;
        int value = 0;
        for (int i = 0; i < count; ++i, ++m_position) {
            const int bit = (quint8(m_bytes[m_position / 8]) >> (7 - m_position % 8)) & 1;
            value = value << 1 | bit;
        }
        return value;
    }

private:
    QByteArrayView m_bytes;
    qsizetype m_position = 0;
};

struct FixedSize
{
    int width;
    int height;
};

// clang-format off
// Picture sizes by the 3-bit size code; codes 0 and 1 carry the size in 8 or 16 bits each.
constexpr std::array<FixedSize, 8> fixedSizes{{
    {0, 0}, {0, 0}, {352, 288}, {176, 144}, {128, 96}, {320, 240}, {160, 120}, {0, 0},
}};
// clang-format on

} // namespace

std::optional<H263PictureHeader> H263PictureHeader::read(QByteArrayView frame)
{
    BitReader bits(frame);
    const auto startCode = bits.read(17);
    const auto version = bits.read(5);
    // An empty startCode also compares unequal to 1, so a frame that is too short fails here. The
    // last read only steps over eight bits to reach the size code.
    if (startCode != 1 || !version || *version > 1 || !bits.read(8))
        return std::nullopt;
    const auto sizeCode = bits.read(3);
    if (!sizeCode || *sizeCode == 7)
        return std::nullopt;
    H263PictureHeader header;
    // Code 0 followed by the 8-bit values 160 and 120 gives 160 × 120.
    if (*sizeCode <= 1) {
        const int sizeBits = *sizeCode == 0 ? 8 : 16;
        const auto width = bits.read(sizeBits);
        const auto height = bits.read(sizeBits);
        if (!width || !height)
            return std::nullopt;
        header.width = *width;
        header.height = *height;
    } else {
        header.width = fixedSizes[size_t(*sizeCode)].width;
        header.height = fixedSizes[size_t(*sizeCode)].height;
    }
    const auto type = bits.read(2);
    const auto deblocking = bits.read(1);
    const auto quantizer = bits.read(5);
    // Type 3 has no enumerator, so refusing it keeps the cast below within Type.
    if (!type || *type == 3 || !deblocking || !quantizer || header.width == 0 || header.height == 0)
        return std::nullopt;
    header.type = Type(*type);
    header.deblocking = *deblocking == 1;
    header.quantizer = *quantizer;
    return header;
}

} // namespace media
