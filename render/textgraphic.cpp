/*
 * Turns fonts and static text into painter paths. Glyph shapes are first converted to outlines in
 * font units; laying out a text then looks those outlines up by font id, scales them to the text
 * height and appends them to a path per run of colour. The text matrix is kept beside the runs and
 * enters only the bounds, so a painter has to apply it.
 */
#include "render/textgraphic.h"

#include "render/shapeconversion.h"

namespace render {

FontOutlines buildFontOutlines(const swf::DefineFont &font)
{
    FontOutlines outlines;
    outlines.emSquare = font.emSquare();
    outlines.glyphs.reserve(font.glyphs.size());
    for (const swf::Shape &glyph : font.glyphs)
        outlines.glyphs.push_back(glyphOutline(glyph));
    return outlines;
}

TextGraphic buildText(const swf::DefineText &text, const FontLookup &fonts)
{
    TextGraphic graphic;
    graphic.matrix = toTransform(text.matrix);
    // Font, colour, height and position carry over from record to record; a record that changes
    // only the colour goes on where the last glyph's advance ended.
    const FontOutlines *font = nullptr;
    QColor color(Qt::black);
    qreal height = 0;
    qreal x = 0;
    qreal y = 0;
    for (const swf::TextRecord &record : text.records) {
        if (record.fontId)
            font = fonts(*record.fontId);
        if (record.height)
            height = *record.height;
        if (record.color)
            color = toColor(*record.color);
        if (record.xOffset)
            x = *record.xOffset;
        if (record.yOffset)
            y = *record.yOffset;
        // Only the last run is compared, so red, blue, red gives three runs and the painting order
        // is kept.
        if (graphic.runs.empty() || graphic.runs.back().color != color)
            graphic.runs.push_back({color, {}});
        QPainterPath &path = graphic.runs.back().path;
        // A new path starts out odd-even, which would punch holes where neighbouring glyphs
        // overlap.
        path.setFillRule(Qt::WindingFill);
        for (const swf::GlyphEntry &glyph : record.glyphs) {
            if (font && glyph.index < font->glyphs.size()) {
                // With height 512 and an em square of 1024 the scale is 0.5: a glyph point at 300
                // lands 150 twips from x.
                const qreal scale = height / font->emSquare;
                const QTransform place(scale, 0, 0, scale, x, y);
                path.addPath(place.map(font->glyphs[glyph.index]));
            }
            // The advance counts even when the glyph was left out, so the glyphs after it keep
            // their places.
            x += glyph.advance;
        }
    }
    // Runs of nothing but spaces or missing glyphs have no outline to paint.
    std::erase_if(graphic.runs, [](const TextRun &run) { return run.path.isEmpty(); });
    for (const TextRun &run : graphic.runs)
        graphic.bounds |= graphic.matrix.mapRect(run.path.boundingRect());
    return graphic;
}

} // namespace render
