#pragma once

#include "render/bitmapstore.h"
#include "render/shapegraphic.h"
#include "render/textgraphic.h"

#include "swf/bitmap.h"
#include "swf/font.h"
#include "swf/shape.h"

#include <map>

namespace render {

enum class CharacterKind { None, Shape, MorphShape, Text, Bitmap, Font };

// The drawable characters of a movie, converted once: shapes to paths when defined, morph shapes
// at the last ratio asked for, bitmaps when first drawn. Records are copied: the movie's bytes need
// not outlive the library.
class CharacterLibrary final
{
public:
    CharacterLibrary() = default;
    Q_DISABLE_COPY_MOVE(CharacterLibrary)

    void addShape(const swf::DefineShape &shape);
    void addMorphShape(const swf::DefineMorphShape &morph);
    void addFont(const swf::DefineFont &font);
    // Uses the fonts added before it, as Flash requires fonts to be defined first.
    void addText(const swf::DefineText &text);
    void addBitmap(const swf::DefineBitsLossless &bits);
    void addBitmap(const swf::DefineBitsJpeg &bits);
    void setJpegTables(const swf::JpegTables &tables) { m_bitmaps.setJpegTables(tables); }

    CharacterKind kind(quint16 id) const;
    // In the character's twips; empty for characters that draw nothing.
    QRectF bounds(quint16 id, quint16 ratio = 0);
    // As scripts measure it: a shape's by the rectangle its definition gives, whatever its edges reach.
    QRectF declaredBounds(quint16 id, quint16 ratio = 0);

    // Null for ids of another kind.
    const ShapeGraphic *shape(quint16 id, quint16 ratio = 0);
    const TextGraphic *text(quint16 id) const;
    BitmapStore &bitmaps() { return m_bitmaps; }

private:
    struct Morph
    {
        swf::DefineMorphShape record;
        std::optional<quint16> ratio;
        ShapeGraphic graphic;
    };

    std::map<quint16, ShapeGraphic> m_shapes;
    std::map<quint16, QRectF> m_declaredBounds;
    std::map<quint16, Morph> m_morphs;
    std::map<quint16, FontOutlines> m_fonts;
    std::map<quint16, TextGraphic> m_texts;
    BitmapStore m_bitmaps;
};

} // namespace render
