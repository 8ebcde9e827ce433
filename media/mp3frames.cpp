/*
 * Finds Layer III frames in a byte block by decoding four-byte headers and working out each
 * frame's length from them. Mp3FrameSplitter::next() tries a header at the current position, then
 * steps over the whole frame or, without one, a single byte. The frames returned are views into
 * the caller's data, which must outlive them.
 */
#include "media/mp3frames.h"

#include <array>

namespace media {

namespace {

enum MpegVersion { Mpeg25 = 0, Reserved = 1, Mpeg2 = 2, Mpeg1 = 3 };

// clang-format off
// Layer III bit rates in kbit/s by index; index 0 (free format) and 15 are not decodable here.
constexpr std::array<int, 16> mpeg1BitRates{0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
constexpr std::array<int, 16> mpeg2BitRates{0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
constexpr std::array<int, 3> mpeg1Rates{44100, 48000, 32000};
// clang-format on

} // namespace

std::optional<Mp3FrameHeader> Mp3FrameHeader::read(QByteArrayView bytes)
{
    if (bytes.size() < 4)
        return std::nullopt;
    const auto byte = [&](int i) { return static_cast<quint8>(bytes[i]); };
    if (byte(0) != 0xFF || (byte(1) & 0xE0) != 0xE0)
        return std::nullopt;
    const int version = (byte(1) >> 3) & 3;
    const int layer = (byte(1) >> 1) & 3;
    const int bitRateIndex = byte(2) >> 4;
    const int rateIndex = (byte(2) >> 2) & 3;
    const int padding = (byte(2) >> 1) & 1;
    const int channelMode = byte(3) >> 6;
    constexpr int layer3 = 1;
    // Rate index 3 would also lie past the end of the three-entry mpeg1Rates.
    if (version == Reserved || layer != layer3 || rateIndex == 3)
        return std::nullopt;
    const int bitRate = (version == Mpeg1 ? mpeg1BitRates : mpeg2BitRates)[bitRateIndex];
    if (bitRate == 0)
        return std::nullopt;

    Mp3FrameHeader header;
    // MPEG-2 halves the MPEG-1 rate and MPEG-2.5 quarters it: 44100 becomes 22050 or 11025.
    header.sampleRate = mpeg1Rates[rateIndex] >> (version == Mpeg1 ? 0 : version == Mpeg2 ? 1 : 2);
    header.channels = channelMode == 3 ? 1 : 2;
    header.samples = version == Mpeg1 ? 1152 : 576;
    // MPEG-1 at 128 kbit/s and 44100 Hz gives 144 * 128000 / 44100 = 417 bytes, or 418 with
    // padding.
    header.frameBytes = (header.samples / 8) * bitRate * 1000 / header.sampleRate + padding;
    return header;
}

std::optional<Mp3FrameSplitter::Frame> Mp3FrameSplitter::next()
{
    while (m_position < m_data.size()) {
        const QByteArrayView rest = m_data.sliced(m_position);
        if (const auto header = Mp3FrameHeader::read(rest)) {
            const bool complete = header->frameBytes <= rest.size();
            const QByteArrayView bytes = rest.first(complete ? header->frameBytes : rest.size());
            m_position += bytes.size();
            return Frame{*header, bytes, complete};
        }
        // Moving one byte at a time finds the next header after junk of any length. A tail shorter
        // than four bytes is counted as skipped too.
        ++m_position;
        ++m_skipped;
    }
    return std::nullopt;
}

} // namespace media
