#pragma once

#include "swf/movie.h"

#include <QByteArray>

namespace swftest {

// The movie without its stream sound and frame scripts, as an uncompressed file: what is left of a
// screen recording is its picture.
QByteArray pictureOnly(const swf::Movie &movie);

} // namespace swftest
