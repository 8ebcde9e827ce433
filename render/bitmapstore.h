#pragma once

#include "render/bitmapdecoder.h"
#include "render/colortransform.h"

#include "swf/bitmap.h"

#include <QImage>
#include <QMargins>

#include <map>
#include <optional>

namespace render {

// The movie's bitmaps: kept compressed until first drawn, decoded once, with the last colour-
// transformed and edge-extended copies each bitmap needed.
class BitmapStore final
{
public:
    BitmapStore() = default;
    Q_DISABLE_COPY_MOVE(BitmapStore)

    void setJpegTables(const swf::JpegTables &tables) { m_jpegTables = tables.data.toByteArray(); }
    void add(const swf::DefineBitsLossless &bits);
    void add(const swf::DefineBitsJpeg &bits);
    bool contains(int id) const { return m_entries.contains(id); }

    // The decoded bitmap, null when the data was refused.
    QImage image(int id);
    QImage transformed(int id, const ColorTransform &transform);
    // The transformed bitmap with its edge pixels repeated outwards by `margins`.
    QImage extended(int id, const ColorTransform &transform, const QMargins &margins);

private:
    struct Source
    {
        enum class Kind { Lossless, JpegWithTables, Embedded } kind = Kind::Lossless;
        swf::DefineBitsLossless lossless;
        QByteArray data;
        QByteArray alpha;
    };
    struct Entry
    {
        std::optional<Source> source; // dropped once decoded
        QImage image;
        ColorTransform transform;
        QImage transformedImage;
        ColorTransform extendedTransform;
        QMargins margins;
        QImage extendedImage;
    };

    Entry *decoded(int id);

    QByteArray m_jpegTables;
    std::map<int, Entry> m_entries;
};

QImage extendEdges(const QImage &image, const QMargins &margins);

} // namespace render
