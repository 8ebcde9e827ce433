#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace render {

// Inflates a zlib stream, stopping at `limit` output bytes so a hostile stream cannot grow without
// bound. Returns what was decoded before the end, the limit or the first error; callers check the size.
QByteArray inflateAtMost(QByteArrayView zlibData, qsizetype limit);

} // namespace render
