#include "avm1/machine.h"
#include "playback/builtins.h"
#include "playback/edittext.h"
#include "playback/scripthost.h"
#include "playback/textformats.h"

#include <algorithm>
#include <cmath>

namespace playback::builtins {

namespace {

// Flash sizes a new field in whole twips of the numbers given in pixels.
int twips(Machine &machine, const Value &pixels)
{
    const double number = machine.toNumber(pixels) * 20;
    return std::isfinite(number) ? int(std::clamp(number, -1e9, 1e9)) : 0;
}

// The part of the text from `first`'s argument on, as a range [begin, end) of the field's text; the
// whole text without arguments, one character with one.
std::pair<qsizetype, qsizetype> range(Machine &m, Arguments a, size_t first, qsizetype length)
{
    if (a.size() <= first)
        return {0, length};
    const qsizetype begin = std::clamp<qsizetype>(m.toInt32(a[first]), 0, length);
    const qsizetype end = a.size() > first + 1 ? std::clamp<qsizetype>(m.toInt32(a[first + 1]), begin, length)
                                               : std::min(begin + 1, length);
    return {begin, end};
}

// The field keeps one format for all its text, so only a change to all of it is done as Flash does.
void defineFormatMethods(Machine &machine, Object *prototype, ScriptHost &host)
{
    const auto fieldOf = [&host](Object *t) -> std::pair<ScriptClip *, const EditTextData *> {
        ScriptClip *clip = ScriptHost::asClip(t);
        return {clip, host.textFields().fieldOf(clip)};
    };
    machine.defineMethod(prototype, QStringLiteral("getTextFormat"),
                         [&host, fieldOf](Machine &m, Object *t, Arguments a) {
                             const auto [clip, data] = fieldOf(t);
                             if (!data)
                                 return Value();
                             const auto [begin, end] = range(m, a, 0, host.textFields().text(clip).size());
                             return Value(begin < end ? textFormatOf(m, *data) : emptyTextFormat(m));
                         });
    machine.defineMethod(prototype, QStringLiteral("getNewTextFormat"), [fieldOf](Machine &m, Object *t, Arguments) {
        const auto [clip, data] = fieldOf(t);
        return data ? Value(textFormatOf(m, *data)) : Value();
    });
    machine.defineMethod(prototype, QStringLiteral("setTextFormat"),
                         [&host, fieldOf](Machine &m, Object *t, Arguments a) {
                             const auto [clip, data] = fieldOf(t);
                             Object *format = a.empty() ? nullptr : a.back().object();
                             if (!data || !format)
                                 return Value();
                             const qsizetype length = host.textFields().text(clip).size();
                             const auto [begin, end] = range(m, a.first(a.size() - 1), 0, length);
                             if (begin > 0 || end < length)
                                 host.reachedUnsupported(QStringLiteral("TextField.setTextFormat on part of the text"));
                             else
                                 host.textFields().edit(clip, [&](EditTextData &d) { applyTextFormat(m, format, d); });
                             return Value();
                         });
    machine.defineMethod(prototype, QStringLiteral("setNewTextFormat"),
                         [&host, fieldOf](Machine &m, Object *t, Arguments a) {
                             const auto [clip, data] = fieldOf(t);
                             if (Object *format = argument(a, 0).object(); data && format)
                                 host.textFields().edit(clip, [&](EditTextData &d) { applyTextFormat(m, format, d); });
                             return Value();
                         });
    machine.defineMethod(prototype, QStringLiteral("replaceText"),
                         [&host, fieldOf](Machine &m, Object *t, Arguments a) {
                             const auto [clip, data] = fieldOf(t);
                             if (!data || a.size() < 3)
                                 return Value();
                             QString text = host.textFields().text(clip);
                             const qsizetype begin = std::clamp<qsizetype>(m.toInt32(a[0]), 0, text.size());
                             const qsizetype end = std::clamp<qsizetype>(m.toInt32(a[1]), begin, text.size());
                             text.replace(begin, end - begin, m.toString(a[2]));
                             host.textFields().setText(clip, text, true);
                             return Value();
                         });
    // Only the focused field's selection is kept.
    machine.defineMethod(prototype, QStringLiteral("replaceSel"), [&host, fieldOf](Machine &m, Object *t, Arguments a) {
        const auto [clip, data] = fieldOf(t);
        if (!data)
            return Value();
        TextFields &fields = host.textFields();
        if (fields.focus() != clip) {
            host.reachedUnsupported(QStringLiteral("TextField.replaceSel on a field not in focus"));
            return Value();
        }
        const QString inserted = m.toString(argument(a, 0));
        const auto [begin, end] = fields.selection();
        fields.setText(clip, fields.text(clip).replace(begin, end - begin, inserted), true);
        fields.setSelection(begin + inserted.size(), begin + inserted.size());
        return Value();
    });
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
    defineFormatMethods(machine, prototype, host);
    Object *clipPrototype =
        machine.getMember(machine.getMember(machine.global(), QStringLiteral("MovieClip")), QStringLiteral("prototype"))
            .object();
    machine.defineMethod(clipPrototype, QStringLiteral("createTextField"), [&host](Machine &m, Object *t, Arguments a) {
        ScriptClip *parent = ScriptHost::asClip(t);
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
