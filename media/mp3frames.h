#pragma once

#include <QByteArrayView>

#include <optional>

namespace media {

// One MPEG audio Layer III frame header: what the frame splitter and the sample counts need.
struct Mp3FrameHeader
{
    int sampleRate = 0;
    int channels = 0;
    int samples = 0; // per channel: 1152 for MPEG-1, 576 for MPEG-2 and 2.5
    int frameBytes = 0;

    // Empty when the four bytes at the start of `bytes` are no Layer III header we can decode
    // (free-format bit rates included).
    static std::optional<Mp3FrameHeader> read(QByteArrayView bytes);
};

// Splits a block of MP3 data into frames. A frame cut short by the end of the block is still
// reported, with `complete` false; bytes that hold no frame header are skipped and counted.
class Mp3FrameSplitter final
{
public:
    struct Frame
    {
        Mp3FrameHeader header;
        QByteArrayView bytes;
        bool complete = true;
    };

    explicit Mp3FrameSplitter(QByteArrayView data) : m_data(data) {}

    std::optional<Frame> next();
    qsizetype skippedBytes() const { return m_skipped; }

private:
    QByteArrayView m_data;
    qsizetype m_position = 0;
    qsizetype m_skipped = 0;
};

} // namespace media
