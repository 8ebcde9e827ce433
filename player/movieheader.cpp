#include "player/movieheader.h"

#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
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
// The frame header (a rectangle of at most 17 bytes, the frame rate and count) and the longest
// tag header fit in this many bytes.
constexpr std::size_t prefixSize = 32;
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

// A compressed body after the header bytes, uncompressed as it is read; read() returns 0 at its
// end or at the first damaged byte.
class Body
{
public:
    virtual ~Body() = default;
    virtual std::size_t read(std::uint8_t *buffer, std::size_t size) = 0;
};

// Input for a decompressor, refilled from the file a chunk at a time.
class InputChunks
{
public:
    explicit InputChunks(const ReadBytes &source) : m_source(source) {}
    // Refills when empty; false once the file has no more bytes.
    bool refill(const std::uint8_t *&next, std::size_t &available)
    {
        if (available > 0)
            return true;
        if (m_ended)
            return false;
        available = m_source(m_chunk.data(), m_chunk.size());
        next = m_chunk.data();
        m_ended = available == 0;
        return !m_ended;
    }

private:
    const ReadBytes &m_source;
    std::array<std::uint8_t, chunkSize> m_chunk{};
    bool m_ended = false;
};

class ZlibBody final : public Body
{
public:
    explicit ZlibBody(const ReadBytes &source) : m_input(source)
    {
        m_initialised = inflateInit(&m_stream) == Z_OK;
        m_ready = m_initialised;
    }
    ~ZlibBody() override
    {
        if (m_initialised)
            inflateEnd(&m_stream);
    }
    ZlibBody(const ZlibBody &) = delete;
    ZlibBody &operator=(const ZlibBody &) = delete;

    std::size_t read(std::uint8_t *buffer, std::size_t size) override
    {
        m_stream.next_out = buffer;
        m_stream.avail_out = unsigned(size);
        while (m_ready && m_stream.avail_out == size) {
            const std::uint8_t *next = m_stream.next_in;
            std::size_t available = m_stream.avail_in;
            if (!m_input.refill(next, available))
                break;
            m_stream.next_in = const_cast<std::uint8_t *>(next);
            m_stream.avail_in = unsigned(available);
            if (inflate(&m_stream, Z_NO_FLUSH) != Z_OK)
                m_ready = false;
        }
        return size - m_stream.avail_out;
    }

private:
    InputChunks m_input;
    z_stream m_stream{};
    bool m_initialised = false;
    bool m_ready = false; // until the stream ends or fails
};

class LzmaBody final : public Body
{
public:
    LzmaBody(const ReadBytes &source, const std::uint8_t *properties, std::uint32_t claimedLength) : m_input(source)
    {
        lzma_filter filters[] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
        if (lzma_properties_decode(&filters[0], nullptr, properties, 5) != LZMA_OK)
            return;
        // The dictionary never needs to be larger than the movie: a claimed size of gigabytes
        // must not make this allocate them.
        auto *options = static_cast<lzma_options_lzma *>(filters[0].options);
        options->dict_size = std::clamp(options->dict_size, std::uint32_t(LZMA_DICT_SIZE_MIN),
                                        std::max(claimedLength, std::uint32_t(LZMA_DICT_SIZE_MIN)));
        m_ready = lzma_raw_decoder(&m_stream, filters) == LZMA_OK;
        free(options);
    }
    ~LzmaBody() override { lzma_end(&m_stream); }
    LzmaBody(const LzmaBody &) = delete;
    LzmaBody &operator=(const LzmaBody &) = delete;

    std::size_t read(std::uint8_t *buffer, std::size_t size) override
    {
        m_stream.next_out = buffer;
        m_stream.avail_out = size;
        while (m_ready && m_stream.avail_out == size) {
            if (!m_input.refill(m_stream.next_in, m_stream.avail_in))
                break;
            if (lzma_code(&m_stream, LZMA_RUN) != LZMA_OK)
                m_ready = false;
        }
        return size - m_stream.avail_out;
    }

private:
    InputChunks m_input;
    lzma_stream m_stream = LZMA_STREAM_INIT;
    bool m_ready = false;
};

// Where the first tag ends, counted from the start of the file; 0 when the prefix does not hold
// the frame header and the tag's own header.
std::uint64_t firstTagEnd(const std::uint8_t *prefix, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::size_t rectBits = 5 + 4 * std::size_t(prefix[0] >> 3);
    const std::size_t tagAt = (rectBits + 7) / 8 + 4;
    if (size < tagAt + 2)
        return 0;
    const unsigned codeAndLength = prefix[tagAt] | prefix[tagAt + 1] << 8;
    std::uint64_t length = codeAndLength & 0x3f;
    std::size_t tagHeader = 2;
    if (length == 0x3f) {
        if (size < tagAt + 6)
            return 0;
        length = littleEndian32(prefix + tagAt + 2);
        tagHeader = 6;
    }
    return headerSize + tagAt + tagHeader + length;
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

    std::array<std::uint8_t, prefixSize> prefix{};
    std::size_t prefixLength = 0;
    std::uint64_t produced = 0;
    std::uint64_t limit = fileSize > headerSize ? fileSize - headerSize : 0;
    if (movie.compression == 'F') {
        // Uncompressed: the file's size is the body's.
        prefixLength = readFully(read, prefix.data(), prefix.size());
        produced = limit;
    } else {
        const std::size_t extra = movie.compression == 'Z' ? lzmaExtraSize : 0;
        const std::uint64_t compressed = fileSize > headerSize + extra ? fileSize - headerSize - extra : 0;
        limit = compressed * maxCompressionRatio + compressionSlack;
        if (movie.claimedLength > limit) {
            check.fault = MovieFault::LengthBeyondBody;
            return check;
        }
        std::unique_ptr<Body> body;
        if (movie.compression == 'C') {
            body = std::make_unique<ZlibBody>(read);
        } else {
            if (readFully(read, header + headerSize, lzmaExtraSize) < lzmaExtraSize) {
                check.fault = MovieFault::ShorterThanFirstTag;
                return check;
            }
            body = std::make_unique<LzmaBody>(read, header + headerSize + 4, movie.claimedLength);
        }
        // The whole body, up to one byte past the limit: an engine inflates all of it, whatever
        // the header claims.
        std::array<std::uint8_t, chunkSize> chunk{};
        while (produced <= limit) {
            const std::size_t wanted = std::size_t(std::min<std::uint64_t>(chunk.size(), limit + 1 - produced));
            const std::size_t got = body->read(chunk.data(), wanted);
            if (got == 0)
                break;
            const std::size_t kept = std::min(got, prefix.size() - prefixLength);
            std::memcpy(prefix.data() + prefixLength, chunk.data(), kept);
            prefixLength += kept;
            produced += got;
        }
    }
    movie.bodyLength = headerSize + produced;
    movie.firstTagEnd = firstTagEnd(prefix.data(), prefixLength);

    if (produced > limit)
        check.fault = MovieFault::LengthBeyondBody;
    else if (movie.firstTagEnd == 0 || movie.bodyLength < movie.firstTagEnd)
        check.fault = MovieFault::ShorterThanFirstTag;
    else if (movie.claimedLength > truncationFactor * movie.bodyLength + truncationSlack)
        check.fault = MovieFault::LengthBeyondBody;
    else
        check.fault = MovieFault::None;
    return check;
}

MovieCheck checkMovieHeader(const std::uint8_t *data, std::size_t size)
{
    std::size_t at = 0;
    return checkMovieHeader(
        [&](std::uint8_t *buffer, std::size_t wanted) {
            const std::size_t count = std::min(wanted, size - at);
            if (count > 0)
                std::memcpy(buffer, data + at, count);
            at += count;
            return count;
        },
        size);
}

} // namespace player
