#include "playback/textruns.h"

#include "playback/edittext.h"
#include "playback/fontmetrics.h"

#include <algorithm>

namespace playback {

RunFormat newTextFormat(const EditTextData &data)
{
    RunFormat format;
    format.font = data.fontName.isEmpty() ? QStringLiteral("Times New Roman") : fontNameShown(data.fontName);
    format.size = data.field.height.value_or(240) / 20;
    const swf::Rgba c = data.field.color.value_or(swf::Rgba{0, 0, 0, 255});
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
    format.blockIndent = data.blockIndent;
    format.tabStops = data.tabStops;
    format.bullet = data.bullet;
    format.kerning = data.kerning;
    format.letterSpacing = data.letterSpacing;
    return format;
}

void setNewTextFormat(EditTextData &data, const RunFormat &format)
{
    const auto twips = [](int pixels, int lowest, int highest) { return std::clamp(pixels * 20, lowest, highest); };
    if (fontNameShown(data.fontName) != format.font)
        data.fontName = format.font;
    data.field.height = quint16(twips(format.size, 0, 0xFFFF));
    data.field.color = swf::Rgba{quint8(format.color >> 16), quint8(format.color >> 8), quint8(format.color), 255};
    data.bold = format.bold;
    data.italic = format.italic;
    data.underline = format.underline;
    data.url = format.url;
    data.target = format.target;
    data.field.align = format.align;
    data.field.leftMargin = quint16(twips(format.leftMargin, 0, 0xFFFF));
    data.field.rightMargin = quint16(twips(format.rightMargin, 0, 0xFFFF));
    data.field.indent = quint16(twips(format.indent, 0, 0xFFFF));
    data.field.leading = qint16(twips(format.leading, -32768, 32767));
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
        const qsizetype from = std::clamp(begin, start, stop);
        const qsizetype to = std::clamp(end, start, stop);
        if (from > start)
            changed.push_back({from - start, run.format});
        if (to > from) {
            changed.push_back({to - from, run.format});
            change(changed.back().format);
        }
        if (stop > to)
            changed.push_back({stop - std::max(to, start), run.format});
        start = stop;
    }
    runs = std::move(changed);
    joinRuns(runs);
}

void joinRuns(std::vector<FormatRun> &runs)
{
    std::vector<FormatRun> joined;
    for (FormatRun &run : runs) {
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
