#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace swf {

// The compressions of CWS and ZWS movies, also for records that carry compressed data.
QByteArray zlibCompress(QByteArrayView data);
QByteArray swfLzmaCompress(QByteArrayView data); // the compressed length, 5 property bytes, the stream

} // namespace swf
