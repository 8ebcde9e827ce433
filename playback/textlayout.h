#pragma once

#include "swf/font.h"

#include <QString>

#include <functional>
#include <vector>

namespace playback {

class FontMetrics;

// What a run of text is laid out with; lengths in twips, as Flash keeps them.
struct TextStyle
{
    QString font;
    bool bold = false;
    bool italic = false;
    int size = 240;
    int letterSpacing = 0;
    bool kerning = false;
    // The paragraph's settings, taken from the run that starts it.
    swf::TextAlign align = swf::TextAlign::Left;
    int leading = 0;
    int leftMargin = 0;
    int rightMargin = 0;
    int indent = 0;
    int blockIndent = 0;
    std::vector<int> tabStops;
    bool bullet = false;
};

struct StyledRun
{
    qsizetype begin = 0;
    qsizetype end = 0;
    TextStyle style;
};

// One line: the characters [begin, end) and the box they take, from the top left of the text area.
struct LaidOutLine
{
    qsizetype begin = 0;
    qsizetype end = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0; // the line's largest size and its font's leading
    int ascent = 0;
    int leading = 0; // the format's, to the next line
};

struct TextLayout
{
    std::vector<LaidOutLine> lines;
    int width = 0;  // from the leftmost line's start to the rightmost line's end
    int height = 0; // to the last line's bottom, with one count of the format's leading at least; 0 for no text
};

using FontMetricsLookup = std::function<const FontMetrics &(const TextStyle &style)>;

// Flash's layout: words wrap where a space lets them (a word longer than the line breaks between
// letters), paragraphs end at each "\r" and "\n", each glyph advances by its width truncated to a twip.
// `runs` cover the text in order; `width` is the text area's, inside the 2-pixel gutter. Lines not
// aligned left leave their trailing spaces out of their width, except in movies before SWF 8.
TextLayout layOutText(const QString &text, const std::vector<StyledRun> &runs, int width, bool wordWrap,
                      const FontMetricsLookup &fonts, bool keepsTrailingSpaces = false);

// A glyph's advance at a style, in twips; a glyph the font lacks advances 0.
int glyphAdvance(const FontMetrics &font, const TextStyle &style, char16_t code, char16_t next);

} // namespace playback
