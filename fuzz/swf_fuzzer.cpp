// Parses a movie fully: the container, the tag list and every record of every tag.

#include "swf/movie.h"
#include "tests/support/swfdecodeall.h"

#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray file = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    swf::ParseLimits limits;
    limits.maxUncompressedSize = 64 * 1024 * 1024;
    const swf::Result<swf::Movie> movie = swf::parseMovie(file, limits);
    if (movie)
        swftest::decodeEverything(*movie);
    return 0;
}
