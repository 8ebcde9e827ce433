#include "swf/inflate.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace swf {

namespace {

struct Inflated
{
    QByteArray data;
    int status = Z_OK;
    bool overLimit = false;
};

// Inflates up to `limit` bytes; with `probe`, one byte more tells "exactly limit" from "more".
Inflated inflateUpTo(QByteArrayView compressed, qsizetype limit, bool probe)
{
    Inflated result;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        result.status = Z_MEM_ERROR;
        return result;
    }
    constexpr qsizetype step = qsizetype(1) << 20;
    const qsizetype capacity = limit + (probe ? 1 : 0);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.data()));
    stream.avail_in = uInt(std::min<qsizetype>(compressed.size(), std::numeric_limits<uInt>::max()));
    qsizetype produced = 0;
    while (result.status == Z_OK && produced < capacity) {
        const qsizetype room = std::min(step, capacity - produced);
        if (produced + room > result.data.capacity())
            result.data.reserve(std::max(result.data.capacity() * 2, produced + room));
        result.data.resize(produced + room);
        stream.next_out = reinterpret_cast<Bytef *>(result.data.data() + produced);
        stream.avail_out = uInt(room);
        result.status = inflate(&stream, Z_NO_FLUSH);
        produced += room - qsizetype(stream.avail_out);
        if (result.status == Z_BUF_ERROR)
            break; // the input ended before the stream did
    }
    inflateEnd(&stream);
    result.overLimit = produced > limit;
    result.data.truncate(std::min(produced, limit));
    return result;
}

Error zlibError(const Inflated &inflated)
{
    const bool ended = inflated.status == Z_BUF_ERROR || inflated.status == Z_OK || inflated.status == Z_STREAM_END;
    return Error{ended ? ErrorCode::Truncated : ErrorCode::DecompressionFailed,
                 QStringLiteral("zlib stream %1 after %2 bytes")
                     .arg(ended ? QStringLiteral("ends") : QStringLiteral("damaged"))
                     .arg(inflated.data.size())};
}

} // namespace

Result<QByteArray> inflateZlib(QByteArrayView compressed, qsizetype maxSize, bool allowTruncated)
{
    Inflated inflated = inflateUpTo(compressed, maxSize, true);
    if (inflated.overLimit)
        return Error{ErrorCode::TooLarge, QStringLiteral("inflates beyond %1 bytes").arg(maxSize)};
    if (inflated.status != Z_STREAM_END && !(allowTruncated && !inflated.data.isEmpty()))
        return zlibError(inflated);
    return std::move(inflated.data);
}

Result<QByteArray> inflateZlibPrefix(QByteArrayView compressed, qsizetype size)
{
    Inflated inflated = inflateUpTo(compressed, size, false);
    if (inflated.data.size() < size)
        return zlibError(inflated);
    return std::move(inflated.data);
}

} // namespace swf
