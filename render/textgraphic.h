#pragma once

#include "swf/font.h"

#include <QColor>
#include <QPainterPath>
#include <QTransform>

#include <functional>
#include <vector>

namespace render {

// A font's glyph outlines, in font units.
struct FontOutlines
{
    std::vector<QPainterPath> glyphs;
    int emSquare = 1024;
};

FontOutlines buildFontOutlines(const swf::DefineFont &font);

// The glyphs of one colour, placed, in the text's own twips.
struct TextRun
{
    QColor color;
    QPainterPath path;
};

// Static text: runs under the text's matrix.
struct TextGraphic
{
    QTransform matrix;
    std::vector<TextRun> runs;
    QRectF bounds; // in the character's twips (after the matrix)
};

using FontLookup = std::function<const FontOutlines *(quint16 fontId)>;

// Glyphs of unknown fonts or out of range indices are left out.
TextGraphic buildText(const swf::DefineText &text, const FontLookup &fonts);

} // namespace render
