/*
 * Inflates zlib data from memory into a QByteArray under a size limit. The public functions all
 * end up in inflateUpTo(), which reports how much it produced and in which state the stream
 * stopped; its caller then decides whether that counts as success. The buffer grows with the bytes
 * really produced, apart from an amount the caller may ask to reserve up front.
 */
#include "swf/inflate.h"

#include "swf/streaminflate.h"

#include <algorithm>
#include <memory>

namespace swf {

namespace {

using State = InflateStream::State;

// The outcome of one run. data includes the prefix, inflatedBytes does not; state can still be
// Running when the loop stopped at its capacity.
struct Inflated
{
    QByteArray data;
    State state = State::Running;
    bool overLimit = false;
    qsizetype inflatedBytes = 0;
};

// Inflates up to `limit` bytes after `prefix`; with `probe`, one byte more tells "exactly limit" from
// "more". `reserve` inflated bytes are allocated up front, the rest in doubling steps.
Inflated inflateUpTo(QByteArrayView compressed, qsizetype limit, bool probe, QByteArrayView prefix = {},
                     qsizetype reserve = 0)
{
    Inflated result;
    const std::unique_ptr<InflateStream> stream = zlibStream(
        memoryReader(reinterpret_cast<const std::uint8_t *>(compressed.data()), std::size_t(compressed.size())));
    constexpr qsizetype step = qsizetype(1) << 20;
    // With a limit of 100 and the probe, 101 bytes may be produced; the 101st sets overLimit and
    // is cut off again below.
    const qsizetype capacity = limit + (probe ? 1 : 0);
    result.data.reserve(prefix.size() + std::clamp<qsizetype>(reserve, 0, capacity));
    result.data.append(prefix);
    qsizetype produced = 0;
    while (stream->state() == State::Running && produced < capacity) {
        const qsizetype room = std::min(step, capacity - produced);
        const qsizetype end = prefix.size() + produced + room;
        if (end > result.data.capacity())
            result.data.reserve(std::max(result.data.capacity() * 2, end));
        result.data.resize(end);
        produced += qsizetype(stream->read(
            reinterpret_cast<std::uint8_t *>(result.data.data() + prefix.size() + produced), std::size_t(room)));
    }
    result.state = stream->state();
    result.overLimit = produced > limit;
    // resize() may have made more room than read() filled, so the unfilled tail goes as well.
    result.data.truncate(prefix.size() + std::min(produced, limit));
    result.inflatedBytes = std::min(produced, limit);
    return result;
}

Error zlibError(const Inflated &inflated)
{
    // A stream that ended properly but before the size asked for, as in inflateZlibPrefix(), also
    // counts as truncated.
    const bool ended = inflated.state != State::Damaged;
    return Error{ended ? ErrorCode::Truncated : ErrorCode::DecompressionFailed,
                 QStringLiteral("zlib stream %1 after %2 bytes")
                     .arg(ended ? QStringLiteral("ends") : QStringLiteral("damaged"))
                     .arg(inflated.inflatedBytes)};
}

} // namespace

Result<QByteArray> inflateZlib(QByteArrayView compressed, qsizetype maxSize, bool allowTruncated)
{
    return inflateZlibAfter({}, compressed, maxSize, allowTruncated);
}

Result<QByteArray> inflateZlibAfter(QByteArrayView prefix, QByteArrayView compressed, qsizetype maxSize,
                                    bool allowTruncated, qsizetype expectedSize)
{
    Inflated inflated = inflateUpTo(compressed, maxSize, true, prefix, expectedSize);
    // Must come before the state test, which with allowTruncated would accept the cut-off data as
    // a success.
    if (inflated.overLimit)
        return Error{ErrorCode::TooLarge, QStringLiteral("inflates beyond %1 bytes").arg(maxSize)};
    if (inflated.state != State::Ended && !(allowTruncated && inflated.inflatedBytes > 0))
        return zlibError(inflated);
    return std::move(inflated.data);
}

Result<QByteArray> inflateZlibPrefix(QByteArrayView compressed, qsizetype size)
{
    Inflated inflated = inflateUpTo(compressed, size, false);
    // Only the byte count decides: the stream may still be running here, as nothing past size was
    // requested.
    if (inflated.data.size() < size)
        return zlibError(inflated);
    return std::move(inflated.data);
}

} // namespace swf
