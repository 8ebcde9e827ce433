#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace player {

// What a movie file's header says, and whether its body can bear it out and hold a first frame. Read before the movie
// is handed to an engine, so that a file that cannot be a playable movie is refused at once rather than left to an
// engine that would wait or run out of memory on it.
struct MovieHeader
{
    char compression = 0;            // 'F' none, 'C' zlib, 'Z' LZMA
    int version = 0;                 // the format version byte
    std::uint32_t claimedLength = 0; // the header's length of the whole uncompressed movie
    std::uint64_t bodyLength = 0;    // bytes the body really yields, header included
    std::uint64_t firstTagEnd = 0;   // where the first tag after the frame header ends
};

enum class MovieFault {
    None,
    NotAMovie,           // no FWS, CWS or ZWS signature
    ShorterThanFirstTag, // the body ends before its frame header and first tag are complete
    NoFirstFrame,        // the body ends before its first frame does: nothing could be shown
    LengthBeyondBody,    // the claimed length is far more than the body holds or could hold
};

struct MovieCheck
{
    MovieFault fault = MovieFault::NotAMovie;
    MovieHeader header;
};

// Fills the buffer with up to the given number of the file's next bytes; 0 at its end.
using ReadBytes = std::function<std::size_t(std::uint8_t *buffer, std::size_t size)>;

// Reads the movie from its start: the header, the frame header, then the tags' headers up to the
// end of the first frame. A compressed body is inflated as a stream to its end, never further than
// a real movie's compression of the file's size could reach and not at all when the claim is beyond
// that; nothing of it is kept.
MovieCheck checkMovieHeader(const ReadBytes &read, std::uint64_t fileSize);

// The same for a movie held in memory.
MovieCheck checkMovieHeader(const std::uint8_t *data, std::size_t size);

} // namespace player
