/*
 * Gives scripts a TextFormat class whose objects keep their settings in native state behind
 * getters and setters. The constructor converts its arguments into a fresh FormatState, then
 * defines an accessor pair for each row of the property table, and these closures share that
 * state. Writes go through the same conversion as constructor arguments, but with other rules for
 * rounding and signs, while tab stops take a path of their own. getTextExtent turns the object
 * into a run format, lays the text out with the movie's fonts and returns measurements in pixels.
 */
#include "avm1/machine.h"
#include "playback/builtins.h"
#include "playback/fontmetrics.h"
#include "playback/movie.h"
#include "playback/scripthost.h"
#include "playback/textformats.h"
#include "playback/textlayout.h"
#include "playback/textmeasures.h"
#include "playback/textruns.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>

// TextFormat: a run's font, size, colour, style and paragraph settings; an unset one reads null.
namespace playback::builtins {

namespace {

// Selects the branch in converted(). Margin and Indent differ just in when a setter stops them at
// zero.
enum class Kind : quint8 { Text, FontName, Integer, Margin, Indent, Color, Flag, Align, Number, TabStops, Display };

// A row's index is also its slot in FormatState::values and, for the first 13 rows, its
// constructor argument, so those rows cannot be reordered freely.
struct FormatProperty
{
    const char *name;
    Kind kind;
};

// The constructor takes its arguments in this order, up to leading.
// clang-format off
constexpr FormatProperty formatProperties[] = {
    {"font", Kind::FontName}, {"size", Kind::Integer}, {"color", Kind::Color}, {"bold", Kind::Flag},
    {"italic", Kind::Flag}, {"underline", Kind::Flag}, {"url", Kind::Text}, {"target", Kind::Text},
    {"align", Kind::Align}, {"leftMargin", Kind::Margin}, {"rightMargin", Kind::Margin},
    {"indent", Kind::Indent}, {"leading", Kind::Indent}, {"blockIndent", Kind::Indent},
    {"tabStops", Kind::TabStops}, {"bullet", Kind::Flag}, {"kerning", Kind::Flag},
    {"letterSpacing", Kind::Number}, {"display", Kind::Display},
};
// clang-format on
constexpr qsizetype constructorArguments = 13;
// Counted in QString's UTF-16 units.
constexpr qsizetype longestFontName = 64;

// One object's settings, kept alive by the getters and setters that share it.
struct FormatState
{
    // Primitives only: the collector does not see into native closures.
    std::array<Value, std::size(formatProperties)> values;
    // The stops themselves; the tabStops slot in `values` is just a marker, null for unset and
    // true for set.
    std::vector<qint32> tabStops;
};

// Flash's conversion to a whole number: NaN and numbers out of range give the lowest one.
qint32 wholeNumber(double number, bool rounded)
{
    // Under the default rounding mode nearbyint takes 2.5 to 2 and 3.5 to 4, while trunc takes
    // -1.7 to -1.
    const double whole = rounded ? std::nearbyint(number) : std::trunc(number);
    // Checked before the cast, which is undefined for a double outside qint32.
    if (!std::isfinite(whole) || whole < double(std::numeric_limits<qint32>::min()) ||
        whole > double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::min();
    return qint32(whole);
}

// The constructor truncates and takes any sign; the setters of SWF 8 round half to even, and margins
// (and before SWF 8 indents and leading too) never go below zero.
Value converted(Machine &machine, Kind kind, const Value &value, const Value &previous, bool fromSetter)
{
    // An align left unset or named wrongly keeps the one before; a display falls back to block.
    if (value.isNullish() && kind == Kind::Align)
        return previous;
    if (value.isNullish())
        return kind == Kind::Display ? Value(QStringLiteral("block")) : Value::null();
    const bool modern = machine.swfVersion() >= 8;
    switch (kind) {
    case Kind::Text:
        return machine.toString(value);
    case Kind::FontName:
        return machine.toString(value).left(longestFontName);
    case Kind::Flag:
        return machine.toBoolean(value);
    case Kind::Number:
        return machine.toNumber(value);
    case Kind::Color: {
        const double number = machine.toNumber(value);
        // Wraps to 32 unsigned bits, so -1 becomes 4294967295.
        return std::isfinite(number) ? double(quint32(avm1::toInt32(number))) : 0.0;
    }
    case Kind::Integer:
    case Kind::Margin:
    case Kind::Indent: {
        double number = machine.toNumber(value);
        const bool clamped = fromSetter && (kind == Kind::Margin || (kind == Kind::Indent && !modern));
        // NaN fails the comparison and becomes 0 too. A leftMargin of -3 is set as 0 but stays -3
        // from the constructor; unclamped, NaN ends as -2147483648.
        if (clamped)
            number = number > 0 ? number : 0;
        // A size of 2.6 set in SWF 8 gives 3; in SWF 7, or from the constructor, it gives 2.
        return double(wholeNumber(number, fromSetter && modern));
    }
    case Kind::Align: {
        // Case is ignored here, so "CENTER" is stored as "center"; display below compares exactly,
        // and "Inline" falls back to "block".
        const QString name = machine.toString(value).toLower();
        static const QStringList aligns = {QStringLiteral("left"), QStringLiteral("center"), QStringLiteral("right"),
                                           QStringLiteral("justify")};
        return aligns.contains(name) ? Value(name) : previous;
    }
    case Kind::Display: {
        const QString name = machine.toString(value);
        static const QStringList displays = {QStringLiteral("inline"), QStringLiteral("block"), QStringLiteral("none")};
        return Value(displays.contains(name) ? name : QStringLiteral("block"));
    }
    // The constructor passes undefined for this kind, which returned null above, and the setter
    // calls setTabStops instead.
    case Kind::TabStops:
        break;
    }
    return previous;
}

void setTabStops(Machine &machine, FormatState &state, Value &slot, const Value &value)
{
    // Cleared first, so a value that is no object also drops the earlier stops.
    state.tabStops.clear();
    Object *list = value.object();
    if (!list) {
        slot = Value::null();
        return;
    }
    const double length = machine.toNumber(machine.getMember(list, QStringLiteral("length")));
    // The length comes from the script, so each element is charged as a step and the loop ends
    // when the charge is refused. A length that is not finite gives no stops.
    for (qint64 i = 0; std::isfinite(length) && i < qint64(length) && machine.chargeSteps(1); ++i)
        state.tabStops.push_back(
            wholeNumber(machine.toNumber(machine.getMember(list, QString::number(i))), machine.swfVersion() >= 8));
    slot = Value(true);
}

Value tabStopsOf(Machine &machine, const FormatState &state, const Value &slot)
{
    if (slot.isNull())
        return slot;
    // Built anew for each read, so changing the returned array does not change the format.
    std::vector<Value> stops;
    for (const qint32 stop : state.tabStops)
        stops.emplace_back(double(stop));
    return machine.newArray(std::move(stops));
}

void defineProperties(Machine &machine, Object *format, const std::shared_ptr<FormatState> &state)
{
    for (qsizetype i = 0; i < qsizetype(std::size(formatProperties)); ++i) {
        const FormatProperty &row = formatProperties[i];
        const QString name = QString::fromLatin1(row.name);
        // Creates the property so that find can return it for the accessors.
        format->define(name, Value());
        avm1::Property *property = format->properties().find(name, true);
        // Captures the state and the index but not `format`, so the closure holds no script object
        // the collector would miss.
        property->getter = machine.newFunction([state, i](Machine &m, Object *, Arguments) {
            const Value &slot = state->values[size_t(i)];
            return formatProperties[i].kind == Kind::TabStops ? tabStopsOf(m, *state, slot) : slot;
        });
        property->setter = machine.newFunction([state, i](Machine &m, Object *, Arguments a) {
            Value &slot = state->values[size_t(i)];
            if (formatProperties[i].kind == Kind::TabStops)
                setTabStops(m, *state, slot, argument(a, 0));
            else
                slot = converted(m, formatProperties[i].kind, argument(a, 0), slot, true);
            return Value();
        });
    }
}

// The size of a text in this format, laid out on one line or wrapped at the width given, and of the
// field that would show it, its gutter around it.
Value textExtent(Machine &machine, Object *format, Arguments arguments, const FontLibrary &fonts)
{
    RunFormat run;
    applyTextFormat(machine, format, run);
    const QString text = machine.toString(argument(arguments, 0));
    const Value givenWidth = argument(arguments, 1);
    // An explicit undefined counts as no width.
    const bool wraps = arguments.size() > 1 && !givenWidth.isUndefined();
    const double width = wraps ? machine.toNumber(givenWidth) : 0;
    const TextStyle style = styleOf(run);
    const FontMetrics *embedded = fonts.embedded(run.font, run.bold, run.italic);
    const FontMetrics &font = embedded ? *embedded : fonts.device(run.font, run.bold, run.italic);
    // Twips, less 80 for the 4-pixel gutter: a width of 100 leaves 1920, and one under 4 leaves 0.
    // Without a finite width the room is practically unlimited.
    const int room = wraps && std::isfinite(width) ? int(std::clamp(width * 20 - 80, 0.0, 1e9)) : 1 << 30;
    const TextLayout layout = layOutText(
        text, {{0, text.size(), style}}, room, wraps,
        [&font](const TextStyle &) -> const FontMetrics & { return font; }, machine.swfVersion() < 8);
    const double size = run.size;
    // Font units are scaled to pixels and rounded per line, before multiplying: an ascent of 900
    // in an em of 1024 at size 12 is 10.55, so 11.
    const double ascent = std::round(font.ascent() * size / font.emSquare());
    const double descent = std::round(font.descent() * size / font.emSquare());
    const double textWidth = layout.width / 20;
    const double lines = double(layout.lines.size());
    // Flash's object has no prototype.
    Object *extent = machine.newObject();
    extent->setPrototype(nullptr);
    machine.setMember(extent, QStringLiteral("ascent"), ascent);
    machine.setMember(extent, QStringLiteral("descent"), descent);
    machine.setMember(extent, QStringLiteral("width"), textWidth);
    machine.setMember(extent, QStringLiteral("height"), (ascent + descent) * lines);
    // With ascent 11, descent 3 and two lines, the height is 28 and the field's is 32.
    machine.setMember(extent, QStringLiteral("textFieldHeight"), (ascent + descent) * lines + 4);
    machine.setMember(extent, QStringLiteral("textFieldWidth"), wraps ? width : textWidth + 4);
    return extent;
}

} // namespace

void installTextFormat(Machine &machine, ScriptHost &host)
{
    Object *prototype = defineClass(machine, QStringLiteral("TextFormat"), [](Machine &m, Object *t, Arguments a) {
        if (!t)
            return Value();
        auto state = std::make_shared<FormatState>();
        for (qsizetype i = 0; i < qsizetype(std::size(formatProperties)); ++i) {
            const Kind kind = formatProperties[i].kind;
            const Value given = i < constructorArguments ? argument(a, size_t(i)) : Value();
            // There is no previous value yet, so an unset or misnamed align reads null, while
            // display starts as "block".
            state->values[size_t(i)] = converted(m, kind, given, Value::null(), false);
        }
        defineProperties(m, t, state);
        return Value();
    });
    // The fonts are fetched from the host at each call, so the host has to outlive this function.
    machine.defineMethod(prototype, QStringLiteral("getTextExtent"), [&host](Machine &m, Object *t, Arguments a) {
        return t ? textExtent(m, t, a, host.movie().fonts()) : Value();
    });
}

} // namespace playback::builtins
