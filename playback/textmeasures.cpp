/*
 * Lays out a field's text and answers scripts' questions about the result. layOutField() turns the
 * field's format runs into positioned styles in twips and picks the fonts. The table behind
 * textMeasures() then derives sizes and scroll limits from that layout, in pixels or in line
 * numbers counted from 1. Setters exist for the two scroll positions alone; they and their getters
 * hold the value to the current layout's limits, so the layout passed in must be that of the
 * field's present text.
 */
#include "playback/textmeasures.h"

#include "playback/edittext.h"
#include "playback/fontmetrics.h"
#include "playback/textlayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace playback {

namespace {

// In twips, so 2 pixels; it comes off both sides of the bounds.
constexpr int gutter = 40;

// Truncates: 259 twips are 12 pixels.
int pixels(int twips) { return twips / 20; }

int innerHeight(const EditTextData &data) { return data.field.bounds.height() - 2 * gutter; }
int innerWidth(const EditTextData &data) { return data.field.bounds.width() - 2 * gutter; }

// Leaves out the leading that follows the line, so the last line shown need not have room for it.
int lineBottom(const LaidOutLine &line) { return line.y + line.height; }

// The last line from which the rest of the text fits in the field, from 1.
int maxScroll(const EditTextData &data, const TextLayout &layout)
{
    // Five lines of 200 twips without leading in an inner height of 500: from the fourth line on
    // 400 remain, which fit, so the result is 4. Text that fits whole gives 1, and a last line
    // taller than the field still gives that line.
    const int bottom = lineBottom(layout.lines.back());
    size_t first = 0;
    while (first + 1 < layout.lines.size() && bottom - layout.lines[first].y > innerHeight(data))
        ++first;
    return int(first) + 1;
}

// The last line wholly shown from the scroll position on, from 1; the first one shown at least.
int bottomScroll(const EditTextData &data, const TextLayout &layout)
{
    const size_t first = size_t(std::clamp(data.scroll, 1, int(layout.lines.size())) - 1);
    size_t last = first;
    while (last + 1 < layout.lines.size() &&
           lineBottom(layout.lines[last + 1]) - layout.lines[first].y <= innerHeight(data))
        ++last;
    return int(last) + 1;
}

int maxHScroll(const EditTextData &data, const TextLayout &layout)
{
    // Text of 4030 twips in a width of 4000 can scroll by 1 pixel; text that fits, by 0.
    return std::max(0, pixels(layout.width - innerWidth(data)));
}

// Scripts' numbers become whole ones as Flash's 32-bit conversion makes them.
int scrollNumber(double value, int lowest, int highest)
{
    // std::clamp needs its bounds in order, so the upper one is raised to the lower if need be.
    return std::clamp(avm1::toInt32(value), lowest, std::max(highest, lowest));
}

// clang-format off
constexpr TextMeasure measures[] = {
    {"textWidth", [](const EditTextData &, const TextLayout &l) { return avm1::Value(double(pixels(l.width))); }, nullptr},
    {"textHeight", [](const EditTextData &, const TextLayout &l) { return avm1::Value(double(pixels(l.height))); }, nullptr},
    {"maxscroll", [](const EditTextData &d, const TextLayout &l) { return avm1::Value(double(maxScroll(d, l))); }, nullptr},
    {"bottomScroll", [](const EditTextData &d, const TextLayout &l) { return avm1::Value(double(bottomScroll(d, l))); },
     nullptr},
    {"maxhscroll", [](const EditTextData &d, const TextLayout &l) { return avm1::Value(double(maxHScroll(d, l))); },
     nullptr},
    {"scroll", [](const EditTextData &d, const TextLayout &l) {
         // Clamped on reading as well, because the text may have changed since the position was
         // set; the stored number stays as it is.
         return avm1::Value(double(std::clamp(d.scroll, 1, maxScroll(d, l)))); },
     [](EditTextData &d, const TextLayout &l, double v) {
         // Flash takes the lowest 32-bit number for the last line.
         d.scroll = avm1::toInt32(v) == std::numeric_limits<qint32>::min() ? maxScroll(d, l)
                                                                          : scrollNumber(v, 1, maxScroll(d, l)); }},
    {"hscroll", [](const EditTextData &d, const TextLayout &l) {
         return avm1::Value(double(std::clamp(d.hscroll, 0, maxHScroll(d, l)))); },
     [](EditTextData &d, const TextLayout &l, double v) { d.hscroll = scrollNumber(v, 0, maxHScroll(d, l)); }},
};
// clang-format on

} // namespace

// The table is static, so the span stays valid as long as the program runs.
std::span<const TextMeasure> textMeasures() { return measures; }

TextLayout layOutField(const EditTextData &data, const QString &text, const FontLibrary &fonts, int swfVersion)
{
    std::vector<StyledRun> runs;
    qsizetype begin = 0;
    // Runs hold only lengths, so positions are added up here: lengths 3 and 4 become [0, 3) and
    // [3, 7).
    for (const FormatRun &run : runsOf(data, text.size())) {
        runs.push_back({begin, begin + run.length, styleOf(run.format)});
        begin += run.length;
    }
    const bool embedded = data.field.useOutlines;
    // The width matters without word wrap too, since alignment is worked out within it. Movies
    // before version 8 count trailing spaces.
    return layOutText(
        text, runs, innerWidth(data), data.field.wordWrap,
        [&fonts, embedded](const TextStyle &style) -> const FontMetrics & {
            // An embedded font that isn't found falls back to the device font, so the layout gets
            // metrics either way.
            const FontMetrics *font = embedded ? fonts.embedded(style.font, style.bold, style.italic) : nullptr;
            return font ? *font : fonts.device(style.font, style.bold, style.italic);
        },
        swfVersion < 8);
}

TextStyle styleOf(const RunFormat &format)
{
    // Pixels become twips, 20 to each. Colour, underline, url and target are left out because the
    // layout does not depend on them.
    TextStyle style;
    style.font = format.font;
    style.bold = format.bold;
    style.italic = format.italic;
    style.size = format.size * 20;
    // Letter spacing may be a fraction of a pixel and is rounded to the nearest twip: 0.33 becomes
    // 7.
    style.letterSpacing = int(std::lround(format.letterSpacing * 20));
    style.kerning = format.kerning;
    style.align = format.align;
    style.leading = format.leading * 20;
    style.leftMargin = format.leftMargin * 20;
    style.rightMargin = format.rightMargin * 20;
    style.indent = format.indent * 20;
    style.blockIndent = format.blockIndent * 20;
    for (const qint32 stop : format.tabStops)
        style.tabStops.push_back(stop * 20);
    style.bullet = format.bullet;
    return style;
}

} // namespace playback
