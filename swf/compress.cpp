/*
 * Compresses a whole buffer in one call, either as a zlib stream or as raw LZMA behind a small
 * header.
 */
#include "swf/compress.h"

#include "swf/bytewriter.h"

#include <lzma.h>
#include <zlib.h>

namespace swf {

QByteArray zlibCompress(QByteArrayView data)
{
    // Passed in as the buffer's capacity and overwritten by compress2() with the length used, to
    // which the buffer is then cut.
    uLongf size = compressBound(uLong(data.size()));
    QByteArray compressed(qsizetype(size), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef *>(compressed.data()), &size, reinterpret_cast<const Bytef *>(data.data()),
              uLong(data.size()), Z_BEST_SPEED);
    compressed.truncate(qsizetype(size));
    return compressed;
}

QByteArray swfLzmaCompress(QByteArrayView data)
{
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 6);
    // The raw encoder writes no header of its own, so the properties are added by hand below. The
    // second entry ends the filter chain.
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_raw_encoder(&stream, filters) != LZMA_OK)
        qFatal("LZMA encoder did not start");
    QByteArray compressed(data.size() + data.size() / 2 + 1024, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<const uint8_t *>(data.data());
    stream.avail_in = size_t(data.size());
    stream.next_out = reinterpret_cast<uint8_t *>(compressed.data());
    stream.avail_out = size_t(compressed.size());
    while (lzma_code(&stream, LZMA_FINISH) == LZMA_OK) {
    }
    compressed.truncate(qsizetype(stream.total_out));
    lzma_end(&stream);

    ByteWriter header;
    header.u32(quint32(compressed.size()));
    // Packs three settings into one byte: the preset's pb 2, lp 0 and lc 3 give (2 * 5 + 0) * 9 +
    // 3 = 93.
    header.u8(quint8((options.pb * 5 + options.lp) * 9 + options.lc)).u32(options.dict_size);
    return header.data() + compressed;
}

} // namespace swf
