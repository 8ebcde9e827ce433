// libFuzzer target: any bytes as a movie file, read by the header check.
#include "player/ruffle/movieheader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const player::MovieCheck check = player::checkMovieHeader(data, size);
    // A movie accepted has a complete first tag inside what its body yields.
    if (check.fault == player::MovieFault::None && check.header.firstTagEnd > check.header.bodyLength)
        __builtin_trap();
    return 0;
}
