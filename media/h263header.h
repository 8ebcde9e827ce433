#pragma once

#include <QByteArrayView>

#include <optional>

namespace media {

// The picture header of a Sorenson H.263 frame: what libavcodec reads but does not act on.
struct H263PictureHeader
{
    enum class Type { Intra, Inter, DisposableInter };

    int width = 0;
    int height = 0;
    Type type = Type::Intra;
    bool deblocking = false;
    int quantizer = 0; // 1-31

    static std::optional<H263PictureHeader> read(QByteArrayView frame);
};

} // namespace media
