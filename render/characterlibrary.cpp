/*
 * Keeps what a movie defines, by character id, in a form ready to draw, and answers what kind an
 * id is, how large it is and what to draw for it. Shapes and texts are converted as they are
 * added, while a morph shape is kept as its record and built by shape() for the ratio wanted.
 * bounds() goes through shape() and text(), so measuring a morph can rebuild its graphic.
 */
#include "render/characterlibrary.h"

#include "render/shapeconversion.h"

namespace render {

void CharacterLibrary::addShape(const swf::DefineShape &shape)
{
    m_shapes[shape.id] = buildShape(shape);
    const swf::Rect &rect = shape.bounds;
    // A rectangle with its sides reversed is not kept, so declaredBounds() falls back to the
    // extent of the built graphic.
    if (rect.xMax >= rect.xMin && rect.yMax >= rect.yMin)
        m_declaredBounds[shape.id] = QRectF(rect.xMin, rect.yMin, rect.width(), rect.height());
}

// The ratio starts empty, so the first shape() call builds the graphic even at ratio 0.
void CharacterLibrary::addMorphShape(const swf::DefineMorphShape &morph) { m_morphs[morph.id] = Morph{morph, {}, {}}; }

void CharacterLibrary::addFont(const swf::DefineFont &font) { m_fonts[font.id] = buildFontOutlines(font); }

void CharacterLibrary::addText(const swf::DefineText &text)
{
    m_texts[text.id] = buildText(text, [this](quint16 fontId) -> const FontOutlines * {
        const auto it = m_fonts.find(fontId);
        return it == m_fonts.end() ? nullptr : &it->second;
    });
}

void CharacterLibrary::addBitmap(const swf::DefineBitsLossless &bits) { m_bitmaps.add(bits); }

void CharacterLibrary::addBitmap(const swf::DefineBitsJpeg &bits) { m_bitmaps.add(bits); }

CharacterKind CharacterLibrary::kind(quint16 id) const
{
    if (m_shapes.contains(id))
        return CharacterKind::Shape;
    if (m_morphs.contains(id))
        return CharacterKind::MorphShape;
    if (m_texts.contains(id))
        return CharacterKind::Text;
    if (m_fonts.contains(id))
        return CharacterKind::Font;
    if (m_bitmaps.contains(id))
        return CharacterKind::Bitmap;
    return CharacterKind::None;
}

QRectF CharacterLibrary::bounds(quint16 id, quint16 ratio)
{
    if (const ShapeGraphic *graphic = shape(id, ratio))
        return graphic->bounds;
    if (const TextGraphic *graphic = text(id))
        return graphic->bounds;
    return {};
}

QRectF CharacterLibrary::declaredBounds(quint16 id, quint16 ratio)
{
    if (const auto declared = m_declaredBounds.find(id); declared != m_declaredBounds.end())
        return declared->second;
    return bounds(id, ratio);
}

const ShapeGraphic *CharacterLibrary::shape(quint16 id, quint16 ratio)
{
    if (const auto it = m_shapes.find(id); it != m_shapes.end())
        return &it->second;
    const auto it = m_morphs.find(id);
    if (it == m_morphs.end())
        return nullptr;
    Morph &morph = it->second;
    // One graphic is kept per morph: asking for another ratio overwrites it, and a pointer
    // returned earlier then shows the new ratio.
    if (morph.ratio != ratio) {
        morph.graphic = buildMorphShape(morph.record, ratio);
        morph.ratio = ratio;
    }
    return &morph.graphic;
}

const TextGraphic *CharacterLibrary::text(quint16 id) const
{
    const auto it = m_texts.find(id);
    return it == m_texts.end() ? nullptr : &it->second;
}

} // namespace render
