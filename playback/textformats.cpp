/*
 * Carries text formats between scripts' TextFormat objects and RunFormat. One table gives each
 * property's script name with a reader and a writer; textFormatOf() walks it to fill a new object,
 * applyTextFormat() walks it to change a RunFormat. A property on which the given formats disagree
 * is written as null, and null or undefined properties are skipped on the way back. So a format
 * read from mixed text and applied to it again leaves those differences alone.
 */
#include "playback/textformats.h"

#include "avm1/machine.h"
#include "playback/textruns.h"

#include <algorithm>

namespace playback {

namespace {

using avm1::Machine;
using avm1::Value;

// Indexed by the value of swf::TextAlign, both when reading and when setting, so the order here
// must stay that of the enumeration.
constexpr const char *alignNames[] = {"left", "right", "center", "justify"};

// The functions are plain pointers, so the table's lambdas can capture nothing and are handed the
// machine for conversions and new arrays. A row added to the table is picked up in both
// directions.
struct FormatSetting
{
    const char *name;
    Value (*get)(Machine &m, const RunFormat &d);
    void (*set)(Machine &m, RunFormat &d, const Value &v);
};

// clang-format off
const FormatSetting settings[] = {
    {"font", [](Machine &, const RunFormat &d) { return Value(d.font); },
     [](Machine &m, RunFormat &d, const Value &v) { d.font = m.toString(v); }},
    {"size", [](Machine &, const RunFormat &d) { return Value(double(d.size)); },
     [](Machine &m, RunFormat &d, const Value &v) { d.size = m.toInt32(v); }},
    {"color", [](Machine &, const RunFormat &d) { return Value(double(d.color)); },
     [](Machine &m, RunFormat &d, const Value &v) { d.color = quint32(m.toNumber(v)) & 0xFFFFFF; }},
    {"bold", [](Machine &, const RunFormat &d) { return Value(d.bold); },
     [](Machine &m, RunFormat &d, const Value &v) { d.bold = m.toBoolean(v); }},
    {"italic", [](Machine &, const RunFormat &d) { return Value(d.italic); },
     [](Machine &m, RunFormat &d, const Value &v) { d.italic = m.toBoolean(v); }},
    {"underline", [](Machine &, const RunFormat &d) { return Value(d.underline); },
     [](Machine &m, RunFormat &d, const Value &v) { d.underline = m.toBoolean(v); }},
    {"bullet", [](Machine &, const RunFormat &d) { return Value(d.bullet); },
     [](Machine &m, RunFormat &d, const Value &v) { d.bullet = m.toBoolean(v); }},
    {"kerning", [](Machine &, const RunFormat &d) { return Value(d.kerning); },
     [](Machine &m, RunFormat &d, const Value &v) { d.kerning = m.toBoolean(v); }},
    {"url", [](Machine &, const RunFormat &d) { return Value(d.url); },
     [](Machine &m, RunFormat &d, const Value &v) { d.url = m.toString(v); }},
    {"target", [](Machine &, const RunFormat &d) { return Value(d.target); },
     [](Machine &m, RunFormat &d, const Value &v) { d.target = m.toString(v); }},
    {"align", [](Machine &, const RunFormat &d) { return Value(QString::fromLatin1(alignNames[int(d.align)])); },
     [](Machine &m, RunFormat &d, const Value &v) {
         // The match is exact, case included; a name that is not in the list leaves the alignment
         // as it was.
         const QString name = m.toString(v);
         for (int i = 0; i < int(std::size(alignNames)); ++i) {
             if (name == QLatin1String(alignNames[i]))
                 d.align = swf::TextAlign(i);
         } }},
    {"leftMargin", [](Machine &, const RunFormat &d) { return Value(double(d.leftMargin)); },
     [](Machine &m, RunFormat &d, const Value &v) { d.leftMargin = std::max(m.toInt32(v), 0); }},
    {"rightMargin", [](Machine &, const RunFormat &d) { return Value(double(d.rightMargin)); },
     [](Machine &m, RunFormat &d, const Value &v) { d.rightMargin = std::max(m.toInt32(v), 0); }},
    {"indent", [](Machine &, const RunFormat &d) { return Value(double(d.indent)); },
     [](Machine &m, RunFormat &d, const Value &v) { d.indent = m.toInt32(v); }},
    {"leading", [](Machine &, const RunFormat &d) { return Value(double(d.leading)); },
     [](Machine &m, RunFormat &d, const Value &v) { d.leading = m.toInt32(v); }},
    {"blockIndent", [](Machine &, const RunFormat &d) { return Value(double(d.blockIndent)); },
     [](Machine &m, RunFormat &d, const Value &v) { d.blockIndent = m.toInt32(v); }},
    {"letterSpacing", [](Machine &, const RunFormat &d) { return Value(d.letterSpacing); },
     [](Machine &m, RunFormat &d, const Value &v) { d.letterSpacing = m.toNumber(v); }},
    {"tabStops", [](Machine &m, const RunFormat &d) {
         // Each read builds a new array, so a script that changes the array it got does not change
         // the format.
         std::vector<Value> stops;
         for (const qint32 stop : d.tabStops)
             stops.emplace_back(double(stop));
         return Value(m.newArray(std::move(stops))); },
     [](Machine &m, RunFormat &d, const Value &v) {
         // The old stops go first, so an empty array, or a value that is no object, leaves the
         // format without stops.
         d.tabStops.clear();
         avm1::Object *list = v.object();
         const qint32 length = list ? m.toInt32(m.getMember(list, QStringLiteral("length"))) : 0;
         // The length is whatever the object reports, so each element is charged to the machine
         // first. The loop ends early once chargeSteps() returns false, keeping the stops read so
         // far.
         for (qint32 i = 0; i < length && m.chargeSteps(1); ++i)
             d.tabStops.push_back(m.toInt32(m.getMember(list, QString::number(i)))); }},
};
// clang-format on

// Values compare by their text: numbers, flags, names and the lists of tab stops.
bool sameValue(Machine &machine, const Value &a, const Value &b)
{
    // Two reads of equal tab stops give two different arrays, so comparing the objects themselves
    // would never match; their text, such as "20,40", does.
    return a.type() == b.type() && machine.toString(a) == machine.toString(b);
}

} // namespace

avm1::Object *textFormatOf(Machine &machine, const std::vector<const RunFormat *> &formats)
{
    // The constructor is looked up by name in the global object; if that yields no object, the
    // caller gets null.
    avm1::Object *format =
        machine.construct(machine.getMember(machine.global(), QStringLiteral("TextFormat")), {}).object();
    if (!format || formats.empty())
        return format;
    for (const FormatSetting &setting : settings) {
        const Value first = setting.get(machine, *formats.front());
        // With a single format there is nothing to compare and all its values are taken. Sizes 12
        // and 14 give a null size, while bold being false in both stays false.
        const bool shared = std::all_of(formats.begin() + 1, formats.end(), [&](const RunFormat *other) {
            return sameValue(machine, first, setting.get(machine, *other));
        });
        machine.setMember(format, QString::fromLatin1(setting.name), shared ? first : Value::null());
    }
    return format;
}

void applyTextFormat(Machine &machine, avm1::Object *format, RunFormat &target)
{
    for (const FormatSetting &setting : settings) {
        // False, 0 and an empty array are values to set; null and undefined alone mean that the
        // target keeps its own.
        const Value value = machine.getMember(format, QString::fromLatin1(setting.name));
        if (!value.isNullish())
            setting.set(machine, target, value);
    }
}

} // namespace playback
