#include "player/ruffle/movieheader.h"

#include "swf/streaminflate.h"

#include <algorithm>
#include <array>
#include <memory>

namespace player {

namespace {

constexpr std::size_t headerSize = 8;
// A ZWS file gives the compressed size in 4 bytes, then the 5 bytes of the LZMA properties.
constexpr std::size_t lzmaExtraSize = 9;
// Real movies compress to at most about a quarter of their size (4.2 : 1 is the highest in our
// corpus of real course and test movies); a body that yields 100 times its size plus a megabyte
// is a bomb, not a movie.
constexpr std::uint64_t maxCompressionRatio = 100;
constexpr std::uint64_t compressionSlack = 1 << 20;
// A movie cut short still plays what it holds; one holding less than a quarter of its claim, or
// claiming gigabytes it does not have, is damaged.
constexpr std::uint64_t truncationFactor = 4;
constexpr std::uint64_t truncationSlack = 64 << 10;
constexpr std::size_t chunkSize = 64 << 10;

std::uint32_t littleEndian32(const std::uint8_t *bytes)
{
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
           std::uint32_t(bytes[3]) << 24;
}

std::size_t readFully(const ReadBytes &read, std::uint8_t *buffer, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const std::size_t got = read(buffer + done, size - done);
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

// The body after the header bytes as a run of bytes, counted, never read past one byte more
// than the limit.
class BodyCursor
{
public:
    using Read = std::function<std::size_t(std::uint8_t *, std::size_t)>;
    BodyCursor(Read read, std::uint64_t limit) : m_read(std::move(read)), m_limit(limit) {}

    bool take(std::uint8_t *out, std::size_t size)
    {
        for (std::size_t done = 0; done < size; ++done) {
            if (m_at == m_end && !refill())
                return false;
            out[done] = m_chunk[m_at++];
        }
        return true;
    }
    bool skip(std::uint64_t size)
    {
        while (size > 0) {
            if (m_at == m_end && !refill())
                return false;
            const std::size_t step = std::size_t(std::min<std::uint64_t>(size, m_end - m_at));
            m_at += step;
            size -= step;
        }
        return true;
    }
    // Reads on to the end (or one byte past the limit); the body's length so far.
    std::uint64_t drain()
    {
        while (refill())
            m_at = m_end;
        return m_total;
    }
    std::uint64_t consumed() const { return m_total - (m_end - m_at); }

private:
    bool refill()
    {
        if (m_total > m_limit)
            return false;
        const std::size_t wanted = std::size_t(std::min<std::uint64_t>(m_chunk.size(), m_limit + 1 - m_total));
        m_end = m_read(m_chunk.data(), wanted);
        m_at = 0;
        m_total += m_end;
        return m_end > 0;
    }

    Read m_read;
    std::uint64_t m_limit;
    std::uint64_t m_total = 0;
    std::array<std::uint8_t, chunkSize> m_chunk{};
    std::size_t m_at = 0;
    std::size_t m_end = 0;
};

struct TagHeader
{
    unsigned code = 0;
    std::uint32_t length = 0;
};

bool takeTagHeader(BodyCursor &body, TagHeader &tag)
{
    std::uint8_t bytes[4];
    if (!body.take(bytes, 2))
        return false;
    const unsigned codeAndLength = bytes[0] | bytes[1] << 8;
    tag.code = codeAndLength >> 6;
    tag.length = codeAndLength & 0x3f;
    if (tag.length == 0x3f) {
        if (!body.take(bytes, 4))
            return false;
        tag.length = littleEndian32(bytes);
    }
    return true;
}

constexpr unsigned endTag = 0;
constexpr unsigned showFrameTag = 1;

// Walks the frame header, the first tag and the tags up to the end of the first frame.
MovieFault walkFirstFrame(BodyCursor &body, MovieHeader &movie)
{
    std::uint8_t rectangle = 0;
    if (!body.take(&rectangle, 1))
        return MovieFault::ShorterThanFirstTag;
    // The rectangle's field width in its first 5 bits, then four fields; the frame rate and count.
    const std::size_t rectangleBytes = (5 + 4 * std::size_t(rectangle >> 3) + 7) / 8;
    TagHeader tag;
    if (!body.skip(rectangleBytes - 1 + 4) || !takeTagHeader(body, tag))
        return MovieFault::ShorterThanFirstTag;
    movie.firstTagEnd = headerSize + body.consumed() + tag.length;
    if (!body.skip(tag.length))
        return MovieFault::ShorterThanFirstTag;
    while (tag.code != showFrameTag && tag.code != endTag)
        if (!takeTagHeader(body, tag) || !body.skip(tag.length))
            return MovieFault::NoFirstFrame;
    return MovieFault::None;
}

} // namespace

MovieCheck checkMovieHeader(const ReadBytes &read, std::uint64_t fileSize)
{
    MovieCheck check;
    std::uint8_t header[headerSize + lzmaExtraSize];
    if (readFully(read, header, headerSize) < headerSize || header[1] != 'W' || header[2] != 'S' ||
        (header[0] != 'F' && header[0] != 'C' && header[0] != 'Z'))
        return check;
    MovieHeader &movie = check.header;
    movie.compression = char(header[0]);
    movie.version = header[3];
    movie.claimedLength = littleEndian32(header + 4);

    std::uint64_t produced = fileSize > headerSize ? fileSize - headerSize : 0;
    MovieFault walked = MovieFault::None;
    if (movie.compression == 'F') {
        // Uncompressed: the file's size is the body's, and nothing past the first frame is read.
        BodyCursor body(read, produced);
        walked = walkFirstFrame(body, movie);
    } else {
        const std::size_t extra = movie.compression == 'Z' ? lzmaExtraSize : 0;
        const std::uint64_t compressed = fileSize > headerSize + extra ? fileSize - headerSize - extra : 0;
        const std::uint64_t limit = compressed * maxCompressionRatio + compressionSlack;
        if (movie.claimedLength > limit) {
            check.fault = MovieFault::LengthBeyondBody;
            return check;
        }
        if (movie.compression == 'Z' && readFully(read, header + headerSize, lzmaExtraSize) < lzmaExtraSize) {
            check.fault = MovieFault::ShorterThanFirstTag;
            return check;
        }
        const std::unique_ptr<swf::InflateStream> inflated =
            movie.compression == 'C' ? swf::zlibStream(std::cref(read))
                                     : swf::lzmaStream(std::cref(read), header + headerSize + 4, movie.claimedLength);
        BodyCursor body(
            [&](std::uint8_t *buffer, std::size_t size) { return inflated ? inflated->read(buffer, size) : 0; }, limit);
        walked = walkFirstFrame(body, movie);
        // The whole body, up to one byte past the limit: an engine inflates all of it, whatever
        // the header claims.
        produced = body.drain();
        if (produced > limit) {
            check.fault = MovieFault::LengthBeyondBody;
            return check;
        }
    }
    movie.bodyLength = headerSize + produced;

    if (walked != MovieFault::None)
        check.fault = walked;
    else if (movie.claimedLength > truncationFactor * movie.bodyLength + truncationSlack)
        check.fault = MovieFault::LengthBeyondBody;
    else
        check.fault = MovieFault::None;
    return check;
}

MovieCheck checkMovieHeader(const std::uint8_t *data, std::size_t size)
{
    return checkMovieHeader(swf::memoryReader(data, size), size);
}

} // namespace player
