/*
 * Keeps the formats of a field's text as runs, each a length and a format, and converts between
 * the field's own settings and the format for new text. runsOf() decides whether the stored runs
 * still apply or one default run stands in for them. changeRuns() cuts runs at the edges of a
 * range, changes the pieces inside and has joinRuns() merge what came out equal. The runs carry no
 * positions, so their order and the sum of their lengths tie them to the text.
 */
#include "playback/textruns.h"

#include "playback/edittext.h"
#include "playback/fontmetrics.h"

#include <algorithm>
#include <type_traits>

namespace playback {

RunFormat newTextFormat(const EditTextData &data)
{
    RunFormat format;
    format.font = data.fontName.isEmpty() ? QStringLiteral("Times New Roman") : fontNameShown(data.fontName);
    // Twips are truncated to pixels, so a height of 250 reads as 12, as does a field without a
    // height.
    format.size = data.field.height.value_or(240) / 20;
    const swf::Rgba c = data.field.color.value_or(swf::Rgba{0, 0, 0, 255});
    // Packed as 0xRRGGBB without the alpha: 255, 128, 0 becomes 0xFF8000.
    format.color = quint32(c.r) << 16 | quint32(c.g) << 8 | c.b;
    format.bold = data.bold;
    format.italic = data.italic;
    format.underline = data.underline;
    format.url = data.url;
    format.target = data.target;
    format.align = data.field.align.value_or(swf::TextAlign::Left);
    format.leftMargin = data.field.leftMargin / 20;
    format.rightMargin = data.field.rightMargin / 20;
    format.indent = data.field.indent / 20;
    format.leading = data.field.leading / 20;
    // Block indent, tab stops and letter spacing are held in pixels already and are copied as they
    // are.
    format.blockIndent = data.blockIndent;
    format.tabStops = data.tabStops;
    format.bullet = data.bullet;
    format.kerning = data.kerning;
    format.letterSpacing = data.letterSpacing;
    return format;
}

// Lengths kept in twips change only where their pixels do, so a format read and set back leaves the
// field as it was.
void setNewTextFormat(EditTextData &data, const RunFormat &format)
{
    // A slot of 250 twips stays 250 when 12 pixels are set and becomes 260 for 13. The limits keep
    // the result within the 16 bits of the slots.
    const auto setTwips = [](auto &slot, int pixels, int lowest, int highest) {
        if (int(slot) / 20 != pixels)
            slot = std::remove_reference_t<decltype(slot)>(std::clamp(pixels * 20, lowest, highest));
    };
    // Compared in the form scripts see, so setting back the name that was read keeps the stored
    // one.
    if (fontNameShown(data.fontName) != format.font)
        data.fontName = format.font;
    // The height is optional and so is changed through a copy; afterwards the field has one even
    // if it had none.
    quint16 height = data.field.height.value_or(240);
    setTwips(height, format.size, 0, 0xFFFF);
    data.field.height = height;
    // Formats carry no alpha, so the field's old one is kept, or 255 if it had no colour.
    const swf::Rgba old = data.field.color.value_or(swf::Rgba{0, 0, 0, 255});
    data.field.color = swf::Rgba{quint8(format.color >> 16), quint8(format.color >> 8), quint8(format.color), old.a};
    data.bold = format.bold;
    data.italic = format.italic;
    data.underline = format.underline;
    data.url = format.url;
    data.target = format.target;
    data.field.align = format.align;
    setTwips(data.field.leftMargin, format.leftMargin, 0, 0xFFFF);
    setTwips(data.field.rightMargin, format.rightMargin, 0, 0xFFFF);
    setTwips(data.field.indent, format.indent, 0, 0xFFFF);
    setTwips(data.field.leading, format.leading, -32768, 32767);
    data.blockIndent = format.blockIndent;
    data.tabStops = format.tabStops;
    data.bullet = format.bullet;
    data.kerning = format.kerning;
    data.letterSpacing = format.letterSpacing;
}

std::vector<FormatRun> runsOf(const EditTextData &data, qsizetype textLength)
{
    qsizetype covered = 0;
    for (const FormatRun &run : data.runs)
        covered += run.length;
    // Only the total length is compared, so a caller that swaps in other text of the same length
    // keeps the old runs. Without runs, even an empty text gets one, of length 0.
    if (covered == textLength && !data.runs.empty())
        return data.runs;
    return {{textLength, newTextFormat(data)}};
}

void changeRuns(std::vector<FormatRun> &runs, qsizetype begin, qsizetype end,
                const std::function<void(RunFormat &)> &change)
{
    std::vector<FormatRun> changed;
    qsizetype start = 0;
    for (const FormatRun &run : runs) {
        const qsizetype stop = start + run.length;
        // Clamping the range to the run handles all positions alike: a run outside it passes
        // through whole. A run of 10 with the range [3, 6) becomes pieces of 3, 3 and 4. `begin`
        // must not exceed `end`.
        const qsizetype from = std::clamp(begin, start, stop);
        const qsizetype to = std::clamp(end, start, stop);
        if (from > start)
            changed.push_back({from - start, run.format});
        if (to > from) {
            changed.push_back({to - from, run.format});
            // The change works on the copy just added, so the pieces on either side keep the old
            // format.
            change(changed.back().format);
        }
        if (stop > to)
            changed.push_back({stop - std::max(to, start), run.format});
        start = stop;
    }
    runs = std::move(changed);
    // Undoes cuts that made no difference, such as setting bold on text that was bold already.
    joinRuns(runs);
}

void joinRuns(std::vector<FormatRun> &runs)
{
    std::vector<FormatRun> joined;
    for (FormatRun &run : runs) {
        // Empty runs are dropped first, so equal runs on either side of one still merge: 3, 0 and
        // 4 become 7. If all are empty, no run is left.
        if (run.length <= 0)
            continue;
        if (!joined.empty() && joined.back().format == run.format)
            joined.back().length += run.length;
        else
            joined.push_back(std::move(run));
    }
    runs = std::move(joined);
}

} // namespace playback
