/*
 * Inflates zlib and raw LZMA1 data piece by piece behind one interface. A read points the decoder
 * at the caller's buffer and loops: InputChunks supplies compressed bytes when the decoder has
 * none left, the library decodes, and its status moves the state out of Running when the stream
 * stops. That change is final, so later reads return 0 bytes. Both decoders hold pointers into
 * their own input chunk between reads.
 */
#include "swf/streaminflate.h"

#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace swf {

namespace {

constexpr std::size_t chunkSize = 64 << 10;

// Input for a decoder, refilled from the source a chunk at a time.
class InputChunks
{
public:
    explicit InputChunks(ReadCompressed source) : m_source(std::move(source)) {}
    // Refills when empty; false once the source has no more bytes.
    bool refill(const std::uint8_t *&next, std::size_t &available)
    {
        // Unread bytes still lie in m_chunk, and filling it now would overwrite them.
        if (available > 0)
            return true;
        if (m_ended)
            return false;
        available = m_source(m_chunk.data(), m_chunk.size());
        next = m_chunk.data();
        // An empty answer is remembered, so the source is not called again after its end.
        m_ended = available == 0;
        return !m_ended;
    }

private:
    ReadCompressed m_source;
    std::array<std::uint8_t, chunkSize> m_chunk{};
    bool m_ended = false;
};

class ZlibStream final : public InflateStream
{
public:
    explicit ZlibStream(ReadCompressed source) : m_input(std::move(source))
    {
        m_initialised = inflateInit(&m_stream) == Z_OK;
        if (!m_initialised)
            m_state = State::Damaged;
        // The trailer's checksum decides nothing (what a movie holds is checked record by record, and
        // truncated movies play as far as they go): computing it would cost a tenth of the inflating.
        else
            inflateValidate(&m_stream, 0);
    }
    ~ZlibStream() override
    {
        // inflateEnd may run only on a stream that inflateInit has set up.
        if (m_initialised)
            inflateEnd(&m_stream);
    }

    std::size_t read(std::uint8_t *buffer, std::size_t size) override
    {
        m_stream.next_out = buffer;
        m_stream.avail_out = unsigned(std::min<std::size_t>(size, UINT_MAX));
        while (m_state == State::Running && m_stream.avail_out > 0) {
            // zlib's input fields have other types than refill takes, hence the local copies. The
            // casts lose nothing: a chunk is 65536 bytes at most, and inflate does not write to
            // its input.
            const std::uint8_t *next = m_stream.next_in;
            std::size_t available = m_stream.avail_in;
            if (!m_input.refill(next, available)) {
                m_state = State::InputEnded;
                break;
            }
            m_stream.next_in = const_cast<std::uint8_t *>(next);
            m_stream.avail_in = unsigned(available);
            const int status = inflate(&m_stream, Z_NO_FLUSH);
            // Anything but Z_OK and the end counts as damage, a request for a preset dictionary
            // included.
            if (status == Z_STREAM_END)
                m_state = State::Ended;
            else if (status != Z_OK)
                m_state = State::Damaged;
        }
        // Bytes written before the stream stopped still count, whatever the state is now.
        return std::size_t(m_stream.next_out - buffer);
    }

private:
    InputChunks m_input;
    z_stream m_stream{};
    bool m_initialised = false;
};

class LzmaStream final : public InflateStream
{
public:
    LzmaStream(ReadCompressed source, const lzma_filter *filters) : m_input(std::move(source))
    {
        // A failure here leaves the state at Running, so initialised() has to be asked before the
        // first read; lzmaStream does that.
        m_initialised = lzma_raw_decoder(&m_stream, filters) == LZMA_OK;
    }
    // Needs no guard: lzma_end accepts a stream that holds just LZMA_STREAM_INIT.
    ~LzmaStream() override { lzma_end(&m_stream); }
    bool initialised() const { return m_initialised; }

    std::size_t read(std::uint8_t *buffer, std::size_t size) override
    {
        m_stream.next_out = buffer;
        m_stream.avail_out = size;
        while (m_state == State::Running && m_stream.avail_out > 0) {
            if (!m_input.refill(m_stream.next_in, m_stream.avail_in)) {
                m_state = State::InputEnded;
                break;
            }
            const lzma_ret status = lzma_code(&m_stream, LZMA_RUN);
            if (status == LZMA_STREAM_END)
                m_state = State::Ended;
            else if (status != LZMA_OK)
                m_state = State::Damaged;
        }
        return size - m_stream.avail_out;
    }

private:
    InputChunks m_input;
    lzma_stream m_stream = LZMA_STREAM_INIT;
    bool m_initialised = false;
};

} // namespace

ReadCompressed memoryReader(const std::uint8_t *data, std::size_t size)
{
    // The position lives in the closure, so a copy of the reader goes on from there independently.
    // It cannot pass size, which keeps the subtraction from wrapping.
    return [data, size, at = std::size_t(0)](std::uint8_t *buffer, std::size_t wanted) mutable {
        const std::size_t count = std::min(wanted, size - at);
        if (count > 0)
            std::memcpy(buffer, data + at, count);
        at += count;
        return count;
    };
}

std::unique_ptr<InflateStream> zlibStream(ReadCompressed input)
{
    // Does not return null for a failed set-up; the stream is then Damaged from the start.
    return std::make_unique<ZlibStream>(std::move(input));
}

std::unique_ptr<InflateStream> lzmaStream(ReadCompressed input, const std::uint8_t *properties,
                                          std::uint64_t maxDictionary, std::uint64_t size)
{
    // The first byte packs lc, lp and pb; the dictionary size follows, little-endian.
    unsigned bits = properties[0];
    lzma_options_lzma options{};
    // The byte is (pb * 5 + lp) * 9 + lc. 93 gives lc 3, then 93 / 9 = 10 gives lp 0 and pb 2.
    // Values out of range are left for the decoder to refuse.
    options.lc = bits % 9;
    bits /= 9;
    options.lp = bits % 5;
    options.pb = bits / 5;
    const std::uint32_t dictionary = std::uint32_t(properties[1]) | std::uint32_t(properties[2]) << 8 |
                                     std::uint32_t(properties[3]) << 16 | std::uint32_t(properties[4]) << 24;
    // The inner clamp lifts a small maxDictionary to the library's minimum, since std::clamp needs
    // its lower bound not above the upper one. A claim of 1 GiB with a limit of 64 MiB gives 64
    // MiB.
    options.dict_size = std::uint32_t(std::clamp<std::uint64_t>(
        dictionary, LZMA_DICT_SIZE_MIN, std::clamp<std::uint64_t>(maxDictionary, LZMA_DICT_SIZE_MIN, UINT32_MAX)));
    // Lets an end marker occur even where the size is known.
    options.ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
    lzma_set_ext_size(options, size);
    const lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    auto stream = std::make_unique<LzmaStream>(std::move(input), filters);
    if (!stream->initialised())
        return nullptr;
    return stream;
}

} // namespace swf
