/*
 * Decodes a zlib stream in one call into a buffer allocated at the full limit, then cut to the
 * bytes produced.
 */
#include "render/inflate.h"

#include <zlib.h>

#include <limits>

namespace render {

QByteArray inflateAtMost(QByteArrayView zlibData, qsizetype limit)
{
    QByteArray out;
    if (limit <= 0 || zlibData.isEmpty() || zlibData.size() > std::numeric_limits<uInt>::max())
        return out;
    out.resize(limit);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return {};
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zlibData.data()));
    stream.avail_in = static_cast<uInt>(zlibData.size());
    qsizetype produced = 0;
    int status = Z_OK;
    while (status == Z_OK && produced < limit) {
        // zlib counts output space in a uInt, so a larger limit is served in several chunks.
        const auto chunk = std::min<qsizetype>(limit - produced, std::numeric_limits<uInt>::max());
        stream.next_out = reinterpret_cast<Bytef *>(out.data() + produced);
        stream.avail_out = static_cast<uInt>(chunk);
        status = inflate(&stream, Z_NO_FLUSH);
        // avail_out is now the unused part: a chunk of 100 with 30 left adds 70.
        produced += chunk - stream.avail_out;
        if (status == Z_BUF_ERROR && stream.avail_in == 0)
            break;
    }
    inflateEnd(&stream);
    out.truncate(produced);
    return out;
}

} // namespace render
