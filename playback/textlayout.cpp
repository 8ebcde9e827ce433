/*
 * Breaks styled text into lines and places them, in twips from the top left of the text area.
 * Measured first gives each character a style and an advance; layOutText() then goes paragraph by
 * paragraph, asks wrapEnd() for the end of each line when words wrap, and aligns the line in the
 * room its margins leave. Tabs are the exception to fixed advances: theirs depends on how far
 * along the line they stand, so widths are summed from a line's start. The result has at least one
 * line, even for no text, and callers take its last line without checking.
 */
#include "playback/textlayout.h"

#include "playback/fontmetrics.h"

#include <algorithm>

namespace playback {

namespace {

// Font units to twips, truncated: 569 units at size 240 on an em square of 1024 are 133.36, so
// 133.
int scaled(qreal units, const FontMetrics &font, int size) { return int(units * size / font.emSquare()); }

bool isBreak(QChar c) { return c == u'\n' || c == u'\r'; }

// The text's characters with the style each is drawn in and its advance.
class Measured
{
public:
    // The text and the runs are referred to, not copied, so both must outlive this object. Where
    // runs overlap, the later one wins.
    Measured(const QString &text, const std::vector<StyledRun> &runs, const FontMetricsLookup &fonts)
        : m_text(text), m_styles(size_t(text.size()), nullptr), m_advances(size_t(text.size()), 0)
    {
        // Static because the style pointers may point to it after the constructor has returned.
        static const TextStyle plain;
        for (const StyledRun &run : runs) {
            for (qsizetype i = std::max<qsizetype>(run.begin, 0); i < std::min(run.end, text.size()); ++i)
                m_styles[size_t(i)] = &run.style;
        }
        for (qsizetype i = 0; i < text.size(); ++i) {
            const TextStyle *&style = m_styles[size_t(i)];
            // A character no run covers takes the style of the one before it; at the start of the
            // text it takes the first run's.
            if (!style)
                style = i > 0 ? m_styles[size_t(i - 1)] : (runs.empty() ? &plain : &runs.front().style);
            const char16_t next = i + 1 < text.size() ? text[i + 1].unicode() : 0;
            // Line breaks keep an advance of 0. The last character gets 0 as its next one, which
            // turns kerning off for it.
            if (!isBreak(text[i]))
                m_advances[size_t(i)] = glyphAdvance(fonts(*style), *style, text[i].unicode(), next);
        }
        m_last = runs.empty() ? &plain : &runs.back().style;
    }

    const TextStyle &style(qsizetype i) const
    {
        // The index just past the text is valid: an empty last paragraph and an empty text ask for
        // it and get the last run's style.
        return i < qsizetype(m_styles.size()) ? *m_styles[size_t(i)] : *m_last;
    }
    // A tab goes to the next of the paragraph's stops, or without any to the next multiple of 2.7
    // times the size; past the last stop it goes nowhere. `x` is from the line's start.
    int advanceAt(qsizetype i, int x) const
    {
        if (m_text[i] != u'\t')
            return m_advances[size_t(i)];
        const TextStyle &tabbed = style(i);
        if (tabbed.tabStops.empty()) {
            // Size 240 gives steps of 648, so a tab at 700 advances 596, to 1296, and one exactly
            // at 648 advances a whole step. The minimum of 1 prevents a division by zero at tiny
            // sizes.
            const int step = std::max(1, int(tabbed.size * 2.7));
            return (x / step + 1) * step - x;
        }
        for (const int stop : tabbed.tabStops) {
            // The first stop listed beyond x is taken, so their order matters. A tab standing
            // exactly on a stop moves to the next one.
            if (stop > x)
                return stop - x;
        }
        return 0;
    }
    int width(qsizetype begin, qsizetype end) const
    {
        int total = 0;
        // The running total serves as the tab's position, so `begin` has to be the start of a
        // line.
        for (qsizetype i = begin; i < end; ++i)
            total += advanceAt(i, total);
        return total;
    }

private:
    const QString &m_text;
    std::vector<const TextStyle *> m_styles;
    std::vector<int> m_advances;
    const TextStyle *m_last = nullptr;
};

// Where the line from `begin` ends within `room` twips: after the last word that fits, the spaces
// after it kept on the line.
qsizetype wrapEnd(const QString &text, const Measured &measured, qsizetype begin, qsizetype end, int room)
{
    int used = 0;
    qsizetype fitted = begin;
    qsizetype i = begin;
    while (i < end) {
        qsizetype wordEnd = i;
        int word = 0;
        for (; wordEnd < end && text[wordEnd] != u' '; ++wordEnd)
            word += measured.advanceAt(wordEnd, used + word);
        if (used + word > room) {
            // The word moves whole to the next line if anything precedes it here. A word too long
            // for any line is thus cut only once it starts one.
            if (fitted > begin)
                return fitted;
            // A word longer than the line breaks between its letters, keeping at least one.
            qsizetype cut = i;
            int letters = used;
            while (cut < wordEnd && (cut == begin || letters + measured.advanceAt(cut, letters) <= room)) {
                letters += measured.advanceAt(cut, letters);
                ++cut;
            }
            return cut;
        }
        used += word;
        // Spaces count towards the width but are not tested against the room: they may run past
        // the edge, and the next word then wraps.
        for (; wordEnd < end && text[wordEnd] == u' '; ++wordEnd)
            used += measured.advanceAt(wordEnd, used);
        fitted = wordEnd;
        i = wordEnd;
    }
    return end;
}

// A bulleted paragraph's text starts 35 pixels further in, the bullet in between.
int leftOffset(const TextStyle &paragraph, bool firstLine)
{
    // With a left margin of 200, a block indent of 100 and an indent of 60, the first line starts
    // at 360 and the others at 300.
    return paragraph.leftMargin + paragraph.blockIndent + (firstLine ? paragraph.indent : 0) +
           (paragraph.bullet ? 700 : 0);
}

} // namespace

int glyphAdvance(const FontMetrics &font, const TextStyle &style, char16_t code, char16_t next)
{
    // A missing glyph gets no letter spacing either.
    const std::optional<qreal> advance = font.advance(code);
    if (!advance)
        return 0;
    // Kerning is added in font units, before scaling, so the sum is truncated once; letter spacing
    // is already in twips.
    const qreal kerned = *advance + (style.kerning && next ? font.kerning(code, next) : 0);
    return scaled(kerned, font, style.size) + style.letterSpacing;
}

TextLayout layOutText(const QString &text, const std::vector<StyledRun> &runs, int width, bool wordWrap,
                      const FontMetricsLookup &fonts, bool keepsTrailingSpaces)
{
    const Measured measured(text, runs, fonts);
    TextLayout layout;
    int y = 0;
    int left = std::numeric_limits<int>::max();
    int right = 0;
    qsizetype paragraphStart = 0;
    // The end of the text counts as a paragraph start, so "a\n" gets an empty second line and an
    // empty text gets one line. "\r\n" counts as two breaks.
    while (paragraphStart <= text.size()) {
        qsizetype paragraphEnd = paragraphStart;
        while (paragraphEnd < text.size() && !isBreak(text[paragraphEnd]))
            ++paragraphEnd;
        const TextStyle &paragraph = measured.style(paragraphStart);
        // Bulleted paragraphs are always left-aligned.
        const swf::TextAlign align = paragraph.bullet ? swf::TextAlign::Left : paragraph.align;
        qsizetype begin = paragraphStart;
        // The body runs once even for an empty paragraph, which still needs a line with a height.
        do {
            const int offset = leftOffset(paragraph, begin == paragraphStart);
            const int room = width - offset - paragraph.rightMargin;
            const qsizetype end = wordWrap ? wrapEnd(text, measured, begin, paragraphEnd, room) : paragraphEnd;
            LaidOutLine line;
            line.begin = begin;
            line.end = end;
            qsizetype shownEnd = end;
            // The spaces stay within the line's characters and are only left out of its width, so
            // that right-aligned words end at the margin.
            if (align != swf::TextAlign::Left && !keepsTrailingSpaces) {
                while (shownEnd > begin && text[shownEnd - 1] == u' ')
                    --shownEnd;
            }
            line.width = measured.width(begin, shownEnd);
            // Starting from the style at `begin` gives an empty line a size too. The largest size
            // counts, but the font's ascent and leading are those of the line's first character.
            int size = measured.style(begin).size;
            for (qsizetype i = begin; i < end; ++i)
                size = std::max(size, measured.style(i).size);
            const FontMetrics &font = fonts(measured.style(begin));
            line.ascent = scaled(font.ascent(), font, size);
            line.height = size + scaled(font.leading(), font, size);
            line.leading = paragraph.leading;
            // A line wider than its room has no slack, so it is never shifted left. With 500 to
            // spare, a centred line moves by 250 and a right-aligned one by 500.
            const int slack = std::max(room - line.width, 0);
            const int aligned = align == swf::TextAlign::Center  ? slack / 2
                                : align == swf::TextAlign::Right ? slack
                                                                 : 0;
            line.x = offset + aligned;
            line.y = y;
            y += line.height + line.leading;
            left = std::min(left, line.x);
            right = std::max(right, line.x + line.width);
            layout.lines.push_back(line);
            begin = end;
        } while (begin < paragraphEnd);
        // Steps over the break character, or past the end of the text, which ends the loop.
        paragraphStart = paragraphEnd + 1;
    }
    const LaidOutLine &last = layout.lines.back();
    layout.width = std::max(right - left, 0);
    // No text measures nothing, though it keeps a line for the caret.
    layout.height = text.isEmpty() ? 0 : last.y + last.height + (layout.lines.size() == 1 ? last.leading : 0);
    return layout;
}

} // namespace playback
