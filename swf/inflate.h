#pragma once

#include "swf/result.h"

#include <QByteArray>
#include <QByteArrayView>

namespace swf {

// zlib data inflated in steps, never beyond `maxSize` bytes (a TooLarge error when the data holds more).
// `allowTruncated` keeps what inflated before damaged or missing data instead of failing.
Result<QByteArray> inflateZlib(QByteArrayView compressed, qsizetype maxSize, bool allowTruncated = false);

// The same, the inflated bytes following a copy of `prefix` in one buffer; `expectedSize` inflated
// bytes (a claim, within maxSize) are allocated at once instead of growing the buffer in steps.
Result<QByteArray> inflateZlibAfter(QByteArrayView prefix, QByteArrayView compressed, qsizetype maxSize,
                                    bool allowTruncated, qsizetype expectedSize = 0);

// Exactly the first `size` inflated bytes; what the data holds beyond them is ignored. Fewer bytes,
// or damage before them, fail.
Result<QByteArray> inflateZlibPrefix(QByteArrayView compressed, qsizetype size);

} // namespace swf
