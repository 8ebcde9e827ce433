/*
 * Keeps each bitmap compressed under its id until it is first asked for. Every image request goes
 * through decoded(), which decodes the stored bytes once and then discards them; transformed()
 * works on that result and extended() on the output of transformed(). An entry holds one
 * transformed and one extended copy, so asking in turn for two different colour transforms
 * recomputes the copy each time. The shared JPEG tables are read at decoding, so they must be set
 * before a bitmap that needs them is first requested.
 */
#include "render/bitmapstore.h"

#include <algorithm>

namespace render {

void BitmapStore::add(const swf::DefineBitsLossless &bits)
{
    Source source;
    source.data = bits.zlibData.toByteArray();
    source.lossless = bits;
    // Adding an id again replaces the whole entry, cached copies included.
    m_entries[bits.id] = Entry{std::move(source), {}, {}, {}, {}, {}, {}};
}

void BitmapStore::add(const swf::DefineBitsJpeg &bits)
{
    Source source;
    source.kind = bits.version == 1 ? Source::Kind::JpegWithTables : Source::Kind::Embedded;
    source.data = bits.imageData.toByteArray();
    source.alpha = bits.alphaData.toByteArray();
    m_entries[bits.id] = Entry{std::move(source), {}, {}, {}, {}, {}, {}};
}

BitmapStore::Entry *BitmapStore::decoded(int id)
{
    const auto it = m_entries.find(id);
    if (it == m_entries.end())
        return nullptr;
    Entry &entry = it->second;
    if (entry.source) {
        Source &source = *entry.source;
        switch (source.kind) {
        case Source::Kind::Lossless:
            // The copied record still refers to the caller's bytes, which may be gone by now, so
            // it is pointed at the store's own copy.
            source.lossless.zlibData = source.data;
            entry.image = decodeLossless(source.lossless);
            break;
        case Source::Kind::JpegWithTables:
            entry.image = decodeJpegWithTables(m_jpegTables, source.data);
            break;
        case Source::Kind::Embedded:
            entry.image = decodeEmbeddedImage(source.data, source.alpha);
            break;
        }
        // Dropped even when decoding failed: a refused bitmap keeps a null image and is not tried
        // again.
        entry.source.reset();
        // The entry's transform starts as the identity, so the plain image is the copy that
        // matches it.
        entry.transformedImage = entry.image;
    }
    return entry.image.isNull() ? nullptr : &entry;
}

QImage BitmapStore::image(int id)
{
    const Entry *entry = decoded(id);
    return entry ? entry->image : QImage();
}

QImage BitmapStore::transformed(int id, const ColorTransform &transform)
{
    Entry *entry = decoded(id);
    if (!entry)
        return {};
    // Returning early leaves the copy cached for the last other transform in place.
    if (transform.isIdentity())
        return entry->image;
    if (entry->transform != transform) {
        entry->transform = transform;
        entry->transformedImage = transform.apply(entry->image);
    }
    return entry->transformedImage;
}

QImage BitmapStore::extended(int id, const ColorTransform &transform, const QMargins &margins)
{
    const QImage source = transformed(id, transform);
    if (source.isNull())
        return {};
    // A non-null source proves that the entry exists, so at() cannot throw here.
    Entry &entry = m_entries.at(id);
    if (entry.extendedImage.isNull() || entry.margins != margins || entry.extendedTransform != transform) {
        entry.margins = margins;
        entry.extendedTransform = transform;
        entry.extendedImage = extendEdges(source, margins);
    }
    return entry.extendedImage;
}

// Needs an image of 32-bit pixels with at least one row and one column. Output rows map back to
// source rows by clamping: with height 10 and a top margin of 2, output rows 0 to 2 read row 0,
// and row 13 gives 11, clamped to 9.
QImage extendEdges(const QImage &image, const QMargins &margins)
{
    const int width = image.width();
    const int height = image.height();
    QImage out(width + margins.left() + margins.right(), height + margins.top() + margins.bottom(),
               QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < out.height(); ++y) {
        const auto *in =
            reinterpret_cast<const QRgb *>(image.constScanLine(std::clamp(y - margins.top(), 0, height - 1)));
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        std::fill(line, line + margins.left(), in[0]);
        std::copy(in, in + width, line + margins.left());
        std::fill(line + margins.left() + width, line + out.width(), in[width - 1]);
    }
    return out;
}

} // namespace render
