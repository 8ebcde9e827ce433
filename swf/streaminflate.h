#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace swf {

// Fills the buffer with up to size of the compressed data's next bytes; 0 at its end.
using ReadCompressed = std::function<std::size_t(std::uint8_t *buffer, std::size_t size)>;

// The bytes of a buffer, which must outlive the reader, in the pieces asked for.
ReadCompressed memoryReader(const std::uint8_t *data, std::size_t size);

// Compressed data uncompressed as it is read, the input taken a chunk at a time: the memory is the
// decoder's and one chunk, whatever the data holds or claims. Movies read whole and the check of a
// movie's header before an engine gets it share these decoders.
class InflateStream
{
public:
    enum class State {
        Running,    // more may come
        Ended,      // the stream's own end, or the size it was given
        InputEnded, // the compressed data ended first
        Damaged,    // the decoder refused the data
    };

    InflateStream() = default;
    InflateStream(const InflateStream &) = delete;
    InflateStream &operator=(const InflateStream &) = delete;
    virtual ~InflateStream() = default;

    // Fills the buffer; fewer bytes only once the stream has stopped (state() says why).
    virtual std::size_t read(std::uint8_t *buffer, std::size_t size) = 0;
    State state() const { return m_state; }

protected:
    State m_state = State::Running;
};

std::unique_ptr<InflateStream> zlibStream(ReadCompressed input);

inline constexpr std::uint64_t unknownSize = UINT64_MAX;

// A ZWS body's LZMA1 data: the 5 property bytes, then the raw stream with or without an end marker.
// The dictionary is kept to maxDictionary bytes (a claimed size of gigabytes must not allocate them);
// a known size ends the stream there. Null when the decoder does not take the properties.
std::unique_ptr<InflateStream> lzmaStream(ReadCompressed input, const std::uint8_t *properties,
                                          std::uint64_t maxDictionary, std::uint64_t size = unknownSize);

} // namespace swf
