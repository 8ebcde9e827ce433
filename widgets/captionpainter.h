#pragma once

#include "widgets/colourset.h"

#include <QRect>
#include <QString>

class QPainter;

// Draws a caption the way title bands and sections show it: the glyphs filled with a vertical
// gradient and, when asked, a 1-pixel rule under the text.
namespace captionpainter {

// Paints `text` in the painter's font inside `area` aligned by `flags`; returns the rectangle
// the text line takes.
QRect paintText(QPainter &painter, const QRect &area, int flags, const QString &text,
                const colours::CaptionColours &colours);

// The rule one pixel under a text line, from `left` to `right` inclusive.
void paintRule(QPainter &painter, const QRect &textLine, int left, int right, const colours::CaptionColours &colours);

} // namespace captionpainter
