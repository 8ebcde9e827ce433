#pragma once

#include "swf/result.h"

#include <QByteArray>
#include <QByteArrayView>

namespace swf {

// zlib data inflated in steps, never beyond `maxSize` bytes (a TooLarge error when the data holds more).
// `allowTruncated` keeps what inflated before damaged or missing data instead of failing.
Result<QByteArray> inflateZlib(QByteArrayView compressed, qsizetype maxSize, bool allowTruncated = false);

// Exactly the first `size` inflated bytes; what the data holds beyond them is ignored. Fewer bytes,
// or damage before them, fail.
Result<QByteArray> inflateZlibPrefix(QByteArrayView compressed, qsizetype size);

} // namespace swf
