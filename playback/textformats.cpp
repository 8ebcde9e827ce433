#include "playback/textformats.h"

#include "avm1/machine.h"
#include "playback/edittext.h"

#include <algorithm>

namespace playback {

namespace {

using avm1::Machine;
using avm1::Value;

// Twips in the field's definition, pixels in the format.
qint32 pixels(double twips) { return qint32(twips / 20); }

template <typename Number> Number twipsOf(Machine &m, const Value &v, double lowest, double highest)
{
    return Number(std::clamp(m.toNumber(v) * 20, lowest, highest));
}

constexpr const char *alignNames[] = {"left", "right", "center", "justify"};

struct FormatSetting
{
    const char *name;
    Value (*get)(Machine &m, const EditTextData &d);
    void (*set)(Machine &m, EditTextData &d, const Value &v);
};

// clang-format off
const FormatSetting settings[] = {
    {"font", [](Machine &, const EditTextData &d) {
         return Value(d.fontName.isEmpty() ? QStringLiteral("Times New Roman") : d.fontName); },
     [](Machine &m, EditTextData &d, const Value &v) { d.fontName = m.toString(v); }},
    {"size", [](Machine &, const EditTextData &d) { return Value(double(pixels(d.field.height.value_or(240)))); },
     [](Machine &m, EditTextData &d, const Value &v) { d.field.height = twipsOf<quint16>(m, v, 0, 0xFFFF); }},
    {"color", [](Machine &, const EditTextData &d) {
         const swf::Rgba c = d.field.color.value_or(swf::Rgba{0, 0, 0, 255});
         return Value(double(c.r << 16 | c.g << 8 | c.b)); },
     [](Machine &m, EditTextData &d, const Value &v) {
         const quint32 rgb = quint32(m.toNumber(v));
         d.field.color = swf::Rgba{quint8(rgb >> 16), quint8(rgb >> 8), quint8(rgb), 255}; }},
    {"bold", [](Machine &, const EditTextData &d) { return Value(d.bold); },
     [](Machine &m, EditTextData &d, const Value &v) { d.bold = m.toBoolean(v); }},
    {"italic", [](Machine &, const EditTextData &d) { return Value(d.italic); },
     [](Machine &m, EditTextData &d, const Value &v) { d.italic = m.toBoolean(v); }},
    {"underline", [](Machine &, const EditTextData &d) { return Value(d.underline); },
     [](Machine &m, EditTextData &d, const Value &v) { d.underline = m.toBoolean(v); }},
    {"bullet", [](Machine &, const EditTextData &d) { return Value(d.bullet); },
     [](Machine &m, EditTextData &d, const Value &v) { d.bullet = m.toBoolean(v); }},
    {"kerning", [](Machine &, const EditTextData &d) { return Value(d.kerning); },
     [](Machine &m, EditTextData &d, const Value &v) { d.kerning = m.toBoolean(v); }},
    {"url", [](Machine &, const EditTextData &d) { return Value(d.url); },
     [](Machine &m, EditTextData &d, const Value &v) { d.url = m.toString(v); }},
    {"target", [](Machine &, const EditTextData &d) { return Value(d.target); },
     [](Machine &m, EditTextData &d, const Value &v) { d.target = m.toString(v); }},
    {"align", [](Machine &, const EditTextData &d) {
         return Value(QString::fromLatin1(alignNames[int(d.field.align.value_or(swf::TextAlign::Left))])); },
     [](Machine &m, EditTextData &d, const Value &v) {
         const QString name = m.toString(v);
         for (int i = 0; i < int(std::size(alignNames)); ++i) {
             if (name == QLatin1String(alignNames[i]))
                 d.field.align = swf::TextAlign(i);
         } }},
    {"leftMargin", [](Machine &, const EditTextData &d) { return Value(double(pixels(d.field.leftMargin))); },
     [](Machine &m, EditTextData &d, const Value &v) { d.field.leftMargin = twipsOf<quint16>(m, v, 0, 0xFFFF); }},
    {"rightMargin", [](Machine &, const EditTextData &d) { return Value(double(pixels(d.field.rightMargin))); },
     [](Machine &m, EditTextData &d, const Value &v) { d.field.rightMargin = twipsOf<quint16>(m, v, 0, 0xFFFF); }},
    {"indent", [](Machine &, const EditTextData &d) { return Value(double(pixels(d.field.indent))); },
     [](Machine &m, EditTextData &d, const Value &v) { d.field.indent = twipsOf<quint16>(m, v, 0, 0xFFFF); }},
    {"leading", [](Machine &, const EditTextData &d) { return Value(double(pixels(d.field.leading))); },
     [](Machine &m, EditTextData &d, const Value &v) { d.field.leading = twipsOf<qint16>(m, v, -32768, 32767); }},
    {"blockIndent", [](Machine &, const EditTextData &d) { return Value(double(d.blockIndent)); },
     [](Machine &m, EditTextData &d, const Value &v) { d.blockIndent = m.toInt32(v); }},
    {"letterSpacing", [](Machine &, const EditTextData &d) { return Value(d.letterSpacing); },
     [](Machine &m, EditTextData &d, const Value &v) { d.letterSpacing = m.toNumber(v); }},
    {"tabStops", [](Machine &m, const EditTextData &d) {
         std::vector<Value> stops;
         for (const qint32 stop : d.tabStops)
             stops.emplace_back(double(stop));
         return Value(m.newArray(std::move(stops))); },
     [](Machine &m, EditTextData &d, const Value &v) {
         d.tabStops.clear();
         avm1::Object *list = v.object();
         const qint32 length = list ? m.toInt32(m.getMember(list, QStringLiteral("length"))) : 0;
         for (qint32 i = 0; i < length && m.chargeSteps(1); ++i)
             d.tabStops.push_back(m.toInt32(m.getMember(list, QString::number(i)))); }},
};
// clang-format on

} // namespace

avm1::Object *emptyTextFormat(Machine &machine)
{
    return machine.construct(machine.getMember(machine.global(), QStringLiteral("TextFormat")), {}).object();
}

avm1::Object *textFormatOf(Machine &machine, const EditTextData &data)
{
    avm1::Object *format = emptyTextFormat(machine);
    for (const FormatSetting &setting : settings) {
        if (format)
            machine.setMember(format, QString::fromLatin1(setting.name), setting.get(machine, data));
    }
    return format;
}

void applyTextFormat(Machine &machine, avm1::Object *format, EditTextData &data)
{
    for (const FormatSetting &setting : settings) {
        const Value value = machine.getMember(format, QString::fromLatin1(setting.name));
        if (!value.isNullish())
            setting.set(machine, data, value);
    }
}

} // namespace playback
