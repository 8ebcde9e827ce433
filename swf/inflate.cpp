#include "swf/inflate.h"

#include "swf/streaminflate.h"

#include <algorithm>
#include <memory>

namespace swf {

namespace {

using State = InflateStream::State;

struct Inflated
{
    QByteArray data;
    State state = State::Running;
    bool overLimit = false;
};

// Inflates up to `limit` bytes; with `probe`, one byte more tells "exactly limit" from "more".
Inflated inflateUpTo(QByteArrayView compressed, qsizetype limit, bool probe)
{
    Inflated result;
    const std::unique_ptr<InflateStream> stream = zlibStream(
        memoryReader(reinterpret_cast<const std::uint8_t *>(compressed.data()), std::size_t(compressed.size())));
    constexpr qsizetype step = qsizetype(1) << 20;
    const qsizetype capacity = limit + (probe ? 1 : 0);
    qsizetype produced = 0;
    while (stream->state() == State::Running && produced < capacity) {
        const qsizetype room = std::min(step, capacity - produced);
        if (produced + room > result.data.capacity())
            result.data.reserve(std::max(result.data.capacity() * 2, produced + room));
        result.data.resize(produced + room);
        produced +=
            qsizetype(stream->read(reinterpret_cast<std::uint8_t *>(result.data.data() + produced), std::size_t(room)));
    }
    result.state = stream->state();
    result.overLimit = produced > limit;
    result.data.truncate(std::min(produced, limit));
    return result;
}

Error zlibError(const Inflated &inflated)
{
    const bool ended = inflated.state != State::Damaged;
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
    if (inflated.state != State::Ended && !(allowTruncated && !inflated.data.isEmpty()))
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
