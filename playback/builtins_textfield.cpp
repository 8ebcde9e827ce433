/*
 * Builds the prototype behind text fields and adds createTextField to MovieClip's prototype. The
 * format and text methods first resolve `this` to a clip and its field data, and return undefined
 * when there is no data. Reads work on a local list of the field's format runs, while changes go
 * back through the host's TextFields, since the data pointer is const. Positions given by scripts
 * are clamped to the current text, so that 0 <= begin <= end <= length. The MovieClip class has to
 * exist before installation, because its prototype is looked up through the global object.
 */
#include "avm1/machine.h"
#include "playback/builtins.h"
#include "playback/edittext.h"
#include "playback/scripthost.h"
#include "playback/textformats.h"
#include "playback/textruns.h"

#include <algorithm>
#include <cmath>

namespace playback::builtins {

namespace {

// Flash sizes a new field in whole twips of the numbers given in pixels.
int twips(Machine &machine, const Value &pixels)
{
    // A twip is a twentieth of a pixel, and the cast drops the fraction: 10.53 pixels is 210.6 and
    // gives 210. NaN and infinities become 0, and the clamp keeps the cast within int, as a larger
    // double would be undefined behaviour.
    const double number = machine.toNumber(pixels) * 20;
    return std::isfinite(number) ? int(std::clamp(number, -1e9, 1e9)) : 0;
}

// The part of the text from `first`'s argument on, as a range [begin, end) of the field's text; the
// whole text without arguments, one character with one.
std::pair<qsizetype, qsizetype> range(Machine &m, Arguments a, size_t first, qsizetype length)
{
    if (a.size() <= first)
        return {0, length};
    // begin is clamped first and then serves as the lower bound for end, so the range cannot be
    // inverted. With length 10, (7, 3) gives [7, 7), (4) gives [4, 5) and (10) gives the empty
    // [10, 10).
    const qsizetype begin = std::clamp<qsizetype>(m.toInt32(a[first]), 0, length);
    const qsizetype end = a.size() > first + 1 ? std::clamp<qsizetype>(m.toInt32(a[first + 1]), begin, length)
                                               : std::min(begin + 1, length);
    return {begin, end};
}

// The formats of the runs that share characters with [begin, end).
std::vector<const RunFormat *> formatsIn(const std::vector<FormatRun> &runs, qsizetype begin, qsizetype end)
{
    // These point into `runs`, so the caller has to keep that vector alive and unchanged while
    // using them.
    std::vector<const RunFormat *> formats;
    qsizetype start = 0;
    for (const FormatRun &run : runs) {
        // `start` is the position of the run's first character. For runs of 3 and 4 characters,
        // [3, 5) takes just the second. An empty range strictly inside a run, such as [5, 5),
        // still takes that run, but [3, 3) on the boundary takes none.
        if (start < end && start + run.length > begin)
            formats.push_back(&run.format);
        start += run.length;
    }
    return formats;
}

// The settings Flash lists on the prototype, in the order it made them (for..in visits the newest
// first); the first five came with SWF 8.
constexpr const char *listedSettings[] = {"gridFitType",
                                          "antiAliasType",
                                          "thickness",
                                          "sharpness",
                                          "filters",
                                          "scroll",
                                          "maxscroll",
                                          "borderColor",
                                          "backgroundColor",
                                          "textColor",
                                          "tabIndex",
                                          "autoSize",
                                          "text",
                                          "type",
                                          "htmlText",
                                          "variable",
                                          "hscroll",
                                          "maxhscroll",
                                          "maxChars",
                                          "embedFonts",
                                          "html",
                                          "border",
                                          "background",
                                          "wordWrap",
                                          "password",
                                          "multiline",
                                          "selectable",
                                          "length",
                                          "bottomScroll",
                                          "textWidth",
                                          "textHeight",
                                          "restrict",
                                          "condenseWhite",
                                          "mouseWheelEnabled",
                                          "styleSheet"};
// listSettings compares table positions with this count, so adding a name among the first rows
// means adjusting it, or the version bit lands on the wrong names.
constexpr int fromSwf8Count = 5;
// Flash's bits for "from SWF 7 on" and "from SWF 8 on", as ASSetPropFlags sets them.
constexpr quint16 fromVersion7 = 0x0400;
constexpr quint16 fromVersion8 = 0x1000;

// The functions hold `host` by reference, directly or inside fieldOf, so the host has to outlive
// them.
void defineFormatMethods(Machine &machine, Object *prototype, ScriptHost &host)
{
    // Gives the clip for calls into TextFields and the data for reading. The methods below test
    // just the data pointer.
    const auto fieldOf = [&host](Object *t) -> std::pair<ScriptClip *, const EditTextData *> {
        ScriptClip *clip = ScriptHost::asClip(t);
        return {clip, host.textFields().fieldOf(clip)};
    };
    machine.defineMethod(prototype, QStringLiteral("getTextFormat"),
                         [&host, fieldOf](Machine &m, Object *t, Arguments a) {
                             const auto [clip, data] = fieldOf(t);
                             if (!data)
                                 return Value();
                             const qsizetype length = host.textFields().text(clip).size();
                             const auto [begin, end] = range(m, a, 0, length);
                             // A named local, because formatsIn returns pointers into it that
                             // textFormatOf reads next.
                             const std::vector<FormatRun> runs = runsOf(*data, length);
                             return Value(textFormatOf(m, formatsIn(runs, begin, end)));
                         });
    machine.defineMethod(prototype, QStringLiteral("getNewTextFormat"), [fieldOf](Machine &m, Object *t, Arguments) {
        const auto [clip, data] = fieldOf(t);
        if (!data)
            return Value();
        // Passed on as a list of one, so the same textFormatOf serves both getters.
        const RunFormat format = newTextFormat(*data);
        return Value(textFormatOf(m, {&format}));
    });
    machine.defineMethod(prototype, QStringLiteral("setTextFormat"),
                         [&host, fieldOf](Machine &m, Object *t, Arguments a) {
                             const auto [clip, data] = fieldOf(t);
                             // The format comes last, behind the optional positions. An empty list
                             // leaves it null, and the return below then keeps a.size() - 1 from
                             // wrapping round.
                             Object *format = a.empty() ? nullptr : a.back().object();
                             if (!data || !format)
                                 return Value();
                             const qsizetype length = host.textFields().text(clip).size();
                             // With the format cut off, (f) covers the whole text, (3, f) covers
                             // [3, 4) and (3, 6, f) covers [3, 6), if the text is that long.
                             const auto [begin, end] = range(m, a.first(a.size() - 1), 0, length);
                             std::vector<FormatRun> runs = runsOf(*data, length);
                             changeRuns(runs, begin, end, [&](RunFormat &f) { applyTextFormat(m, format, f); });
                             host.textFields().setRuns(clip, std::move(runs));
                             return Value();
                         });
    machine.defineMethod(prototype, QStringLiteral("setNewTextFormat"),
                         [&host, fieldOf](Machine &m, Object *t, Arguments a) {
                             const auto [clip, data] = fieldOf(t);
                             if (Object *format = argument(a, 0).object(); data && format) {
                                 // Starts from the current format, so whatever applyTextFormat
                                 // leaves untouched keeps its value.
                                 RunFormat changed = newTextFormat(*data);
                                 applyTextFormat(m, format, changed);
                                 host.textFields().edit(clip, [&](EditTextData &d) { setNewTextFormat(d, changed); });
                             }
                             return Value();
                         });
    machine.defineMethod(prototype, QStringLiteral("replaceText"),
                         [&host, fieldOf](Machine &m, Object *t, Arguments a) {
                             const auto [clip, data] = fieldOf(t);
                             if (!data || a.size() < 3)
                                 return Value();
                             const qsizetype length = host.textFields().text(clip).size();
                             // Both positions are required here, so the defaults of range() do not
                             // apply. An end before begin is raised to it: (5, 2, "x") asks to
                             // replace the empty [5, 5) in a text of five or more characters.
                             const qsizetype begin = std::clamp<qsizetype>(m.toInt32(a[0]), 0, length);
                             const qsizetype end = std::clamp<qsizetype>(m.toInt32(a[1]), begin, length);
                             host.textFields().replaceText(clip, begin, end, m.toString(a[2]));
                             return Value();
                         });
    // The bit is added afterwards, as defineMethod is given no flags. The result of find is used
    // unchecked, which relies on the method having been defined just above.
    prototype->properties().find(QStringLiteral("replaceText"), true)->flags |= fromVersion7;
    machine.defineMethod(prototype, QStringLiteral("replaceSel"), [&host, fieldOf](Machine &m, Object *t, Arguments a) {
        const auto [clip, data] = fieldOf(t);
        if (!data)
            return Value();
        TextFields &fields = host.textFields();
        // Converted before the selection is read, so begin and end already reflect anything the
        // conversion changed.
        const QString inserted = m.toString(argument(a, 0));
        const auto [begin, end] = fields.selectionOf(clip);
        fields.replaceText(clip, begin, end, inserted);
        // Collapses the selection to a caret behind the new text: replacing [2, 5) with "ab" puts
        // it at 4.
        fields.setSelectionOf(clip, begin + inserted.size(), begin + inserted.size());
        return Value();
    });
}

// Each field holds its own settings, so these serve only objects that are no fields, which read nothing.
void listSettings(Machine &machine, Object *prototype)
{
    for (int i = 0; i < int(std::size(listedSettings)); ++i) {
        avm1::Property &property = prototype->properties().insert(QString::fromLatin1(listedSettings[i]));
        // DontEnum is left off so that for..in lists the names.
        property.flags = avm1::PropertyFlag::DontDelete | (i < fromSwf8Count ? fromVersion8 : 0);
        property.getter = machine.newFunction([](Machine &, Object *, Arguments) { return Value(); });
        property.setter = machine.newFunction([](Machine &, Object *, Arguments) { return Value(); });
    }
}

} // namespace

// The fields on the stage get this prototype; createTextField is MovieClip's.
Object *installTextField(Machine &machine, ScriptHost &host)
{
    Object *prototype = defineClass(machine, QStringLiteral("TextField"));
    machine.defineMethod(prototype, QStringLiteral("removeTextField"), [&host](Machine &, Object *t, Arguments) {
        if (ScriptClip *field = ScriptHost::asClip(t); field && field->depth() >= 0)
            host.removeSprite(field);
        return Value();
    });
    machine.defineMethod(prototype, QStringLiteral("getDepth"), [](Machine &, Object *t, Arguments) {
        ScriptClip *field = ScriptHost::asClip(t);
        // Stored depths lie scriptDepthOffset above the ones scripts use, so a field stored at
        // exactly that offset reads 0.
        return field ? Value(field->depth() - scriptDepthOffset) : Value();
    });
    defineFormatMethods(machine, prototype, host);
    listSettings(machine, prototype);
    Object *clipPrototype =
        machine.getMember(machine.getMember(machine.global(), QStringLiteral("MovieClip")), QStringLiteral("prototype"))
            .object();
    machine.defineMethod(clipPrototype, QStringLiteral("createTextField"), [&host](Machine &m, Object *t, Arguments a) {
        ScriptClip *parent = ScriptHost::asClip(t);
        // Arguments 2 to 5 are x, y, width and height: (10, 20, 100, 22) makes a box at 200, 400
        // sized 2000 by 440 twips.
        const QRect box(twips(m, argument(a, 2)), twips(m, argument(a, 3)), twips(m, argument(a, 4)),
                        twips(m, argument(a, 5)));
        ScriptClip *field =
            parent ? host.createTextField(parent, m.toString(argument(a, 0)), m.toInt32(argument(a, 1)), box) : nullptr;
        // Before SWF 8 the method returned nothing.
        return field && m.swfVersion() >= 8 ? Value(m.clipObject(field)) : Value();
    });
    return prototype;
}

} // namespace playback::builtins
