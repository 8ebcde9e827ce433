/*
 * Paints a text field in twips under the caller's world transform: background, border, then the
 * text clipped to the box. Unscrolled text with no stored runs, or with a single run, is left to
 * QPainter's own layout. Several runs, or any scrolling, go through layOutField and are drawn
 * piece by piece at the positions it gives. Both paths take their faces from deviceFont and pass
 * their colours through the colour transform.
 */
#include "playback/edittext.h"

#include "playback/fontmetrics.h"
#include "playback/textlayout.h"
#include "playback/textmeasures.h"

#include <QFont>
#include <QPainter>

namespace playback {

namespace {

// A field without a height gets 240 twips, 12 pixels. The floor of 1 is there because Qt refuses a
// pixel size of zero or less.
QFont fontFor(const EditTextData &data)
{
    QFont font = deviceFont(data.fontName, data.bold, data.italic);
    // Twips: the painter's transform scales them to the output.
    font.setPixelSize(std::max(1, int(data.field.height.value_or(240))));
    return font;
}

} // namespace

namespace {

// Adds the tag's bold or italic face to a run in the field's own font; a run in another font keeps
// its format. The format is taken by value, so the stored run does not change.
RunFormat shownFormat(const EditTextData &data, RunFormat format)
{
    if (format.font == fontNameShown(data.fontName)) {
        format.bold = format.bold || data.boldFace;
        format.italic = format.italic || data.italicFace;
    }
    return format;
}

int alignmentFlags(const EditTextData &data)
{
    switch (data.field.align.value_or(swf::TextAlign::Left)) {
    case swf::TextAlign::Left:
    case swf::TextAlign::Justify:
        // Justified text is drawn left-aligned on this path.
        return Qt::AlignLeft;
    case swf::TextAlign::Right:
        return Qt::AlignRight;
    case swf::TextAlign::Center:
        return Qt::AlignHCenter;
    }
    return Qt::AlignLeft;
}

// Text of one format, drawn as Qt lays it out in the field.
void drawOneFormat(QPainter &painter, const EditTextData &data, const QString &shown, const QRectF &box,
                   const render::ColorTransform &colors)
{
    const swf::DefineEditText &field = data.field;
    const swf::Rgba rgba = field.color.value_or(swf::Rgba{0, 0, 0, 255});
    painter.setPen(colors.apply(QColor(rgba.r, rgba.g, rgba.b, rgba.a)));
    painter.setFont(fontFor(data));
    const int flags = Qt::AlignTop | alignmentFlags(data) | (field.wordWrap ? Qt::TextWordWrap : 0);
    // A gutter of 40 twips, 2 pixels, lies inside each side, and the margins add to it: a box from
    // 0 to 2000 with a left margin of 100 and no right one leaves 140 to 1960 for text.
    const QRectF inner = box.adjusted(40 + field.leftMargin, 40, -40 - field.rightMargin, -40);
    // A single-line field shows its line breaks as spaces. The replacement works in place, hence
    // the copy of the const string.
    painter.drawText(inner, flags, field.multiline ? shown : QString(shown).replace(QLatin1Char('\n'), u' '));
}

// Twips from a bulleted line's text back to its margin, and from the margin to the bullet.
constexpr int bulletIndent = 700;
// A line whose text starts at x 740 has its margin at 40 and its bullet at 400.
constexpr int bulletX = 360;

// Run lengths add up to positions: with runs of 3 and 4, position 3 is already in the second. A
// position at or past the end gets the last run's format, and null comes back only when there are
// no runs.
const RunFormat *formatAt(const std::vector<FormatRun> &runs, qsizetype at)
{
    qsizetype start = 0;
    for (const FormatRun &run : runs) {
        if (at < start + run.length)
            return &run.format;
        start += run.length;
    }
    return runs.empty() ? nullptr : &runs.back().format;
}

// `at` is the left end of the baseline, not a top corner. The format's size is in pixels, so it is
// multiplied by 20 to give twips.
void drawPiece(QPainter &painter, const RunFormat &format, const QString &piece, const QPointF &at,
               const EditTextData &data, const render::ColorTransform &colors)
{
    QFont font = deviceFont(format.font, format.bold, format.italic);
    font.setPixelSize(std::max(1, format.size * 20));
    font.setUnderline(format.underline);
    QColor color = QColor::fromRgb(format.color);
    // fromRgb makes an opaque colour, so a run takes its alpha from the field's colour.
    color.setAlpha(data.field.color ? data.field.color->a : 255);
    painter.setFont(font);
    painter.setPen(colors.apply(color));
    painter.drawText(at, piece);
}

void drawBullet(QPainter &painter, const RunFormat &format, const QPointF &at, const EditTextData &data,
                const render::ColorTransform &colors)
{
    RunFormat plain = format;
    plain.underline = false;
    drawPiece(painter, plain, QString(QChar(0x2022)), at, data, colors);
}

// Text of several formats, or scrolled, each run drawn in its own format where the layout puts it.
void drawRuns(QPainter &painter, const EditTextData &data, const QString &shown, const std::vector<FormatRun> &runs,
              const TextLayout &layout, const FontLibrary &fonts, const QRectF &box,
              const render::ColorTransform &colors)
{
    // Scrolled text starts at its first line shown, moved left by the pixels scrolled.
    const size_t first = size_t(std::clamp(data.scroll, 1, int(layout.lines.size())) - 1);
    // Subtracting the first shown line's y puts that line just under the top gutter. Earlier lines
    // land above the box, where the caller's clip cuts them off. An hscroll of 5 moves the text
    // 100 twips left.
    const QPointF origin = box.topLeft() + QPointF(40 - data.hscroll * 20, 40 - layout.lines[first].y);
    for (const LaidOutLine &line : layout.lines) {
        qreal x = origin.x() + line.x;
        const qreal baseline = origin.y() + line.y + line.ascent;
        // Only a paragraph's first line shows its bullet, and only with text on it.
        const bool startsParagraph = (line.begin == 0 || shown[line.begin - 1] == u'\n') && line.end > line.begin;
        if (const RunFormat *lead = formatAt(runs, line.begin); lead && lead->bullet && startsParagraph)
            drawBullet(painter, shownFormat(data, *lead), QPointF(x - bulletIndent + bulletX, baseline), data, colors);
        qsizetype start = 0;
        for (const FormatRun &run : runs) {
            // The part of the run that falls on this line: a run over 5 to 12 and a line over 8 to
            // 20 give 8 to 12. `start` moves on before the skip below, so runs off the line still
            // count.
            const qsizetype from = std::max(start, line.begin);
            const qsizetype to = std::min(start + run.length, line.end);
            start += run.length;
            if (from >= to)
                continue;
            const RunFormat format = shownFormat(data, run.format);
            drawPiece(painter, format, shown.mid(from, to - from), QPointF(x, baseline), data, colors);
            const TextStyle style = styleOf(format);
            // The pen moves by the metrics of the face just drawn. The following character is
            // passed too, or 0 at the end of the piece, so nothing is paired across two runs.
            const FontMetrics &metrics = fonts.device(format.font, format.bold, format.italic);
            for (qsizetype i = from; i < to; ++i)
                x += glyphAdvance(metrics, style, shown[i].unicode(), i + 1 < to ? shown[i + 1].unicode() : 0);
        }
    }
}

} // namespace

void drawEditText(QPainter &painter, const EditTextData &data, const QString &text, const QTransform &world,
                  const render::ColorTransform &colors, const FontLibrary &fonts, int swfVersion)
{
    const swf::DefineEditText &field = data.field;
    const QRectF box(field.bounds.xMin, field.bounds.yMin, field.bounds.width(), field.bounds.height());
    painter.save();
    painter.setTransform(world, true);
    if (data.background)
        painter.fillRect(box, colors.apply(QColor::fromRgb(data.backgroundColor)));
    if (field.border) {
        // A pixel's line along each side from the box's corner, as Flash draws it: the four meet at
        // every corner but the bottom right one.
        constexpr qreal line = 20;
        const QColor color = colors.apply(QColor::fromRgb(data.borderColor));
        painter.fillRect(QRectF(box.left(), box.top(), box.width(), line), color);
        painter.fillRect(QRectF(box.left(), box.bottom(), box.width(), line), color);
        painter.fillRect(QRectF(box.left(), box.top(), line, box.height()), color);
        painter.fillRect(QRectF(box.right(), box.top(), line, box.height()), color);
    }
    // Set only after the border, since its right and bottom lines lie just outside the box and
    // would be cut away. Intersecting keeps a clip the caller had set.
    painter.setClipRect(box, Qt::IntersectClip);
    // One asterisk for each UTF-16 unit, and one line feed for each carriage return below, keep
    // the length, so the run positions still fit the shown text.
    QString shown = field.password ? QString(text.size(), QLatin1Char('*')) : text;
    shown.replace(u'\r', u'\n');
    const std::vector<FormatRun> runs = runsOf(data, shown.size());
    const bool scrolled = data.scroll > 1 || data.hscroll > 0;
    if (data.runs.empty() && !scrolled) {
        drawOneFormat(painter, data, shown, box, colors);
    } else if (runs.size() == 1 && !scrolled) {
        // drawOneFormat reads the field's format and not its runs, so the single run's format is
        // put on a copy of the field.
        EditTextData formatted = data;
        setNewTextFormat(formatted, shownFormat(data, runs.front().format));
        drawOneFormat(painter, formatted, shown, box, colors);
    } else {
        drawRuns(painter, data, shown, runs, layOutField(data, shown, fonts, swfVersion), fonts, box, colors);
    }
    painter.restore();
}

} // namespace playback
