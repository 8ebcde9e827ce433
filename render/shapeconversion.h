#pragma once

#include "render/colortransform.h"
#include "render/shapegraphic.h"
#include "render/styles.h"

#include "swf/font.h"
#include "swf/shape.h"

namespace render {

QColor toColor(const swf::Rgba &color);
QTransform toTransform(const swf::Matrix &matrix);
ColorTransform toColorTransform(const swf::ColorTransform &transform);
Fill toFill(const swf::FillStyle &style);
Stroke toStroke(const swf::LineStyle &style);

// DefineShape 1-4: even-odd per fill style within a layer, nonzero where DefineShape4 asks for it.
ShapeGraphic buildShape(const swf::DefineShape &shape);

// A morph shape between its start (ratio 0) and end (ratio 65535) shapes.
ShapeGraphic buildMorphShape(const swf::DefineMorphShape &morph, quint16 ratio);

// A font glyph's outline in font units; its one implicit fill style is the text's colour.
QPainterPath glyphOutline(const swf::Shape &glyph);

} // namespace render
