/*
 * Makes the script object Selection. The focus methods work through the host's focus(), the index
 * and selection methods through its textFields(), which has the focused field and its selected
 * range.
 */
#include "avm1/machine.h"
#include "playback/builtins.h"
#include "playback/scripthost.h"

// Selection: which object has the focus, and what part of a focused field's text is selected.
namespace playback::builtins {

namespace {

ScriptClip *targetOf(Machine &machine, ScriptHost &host, const Value &target)
{
    if (ScriptClip *clip = ScriptHost::asClip(target.object()))
        return clip;
    return static_cast<ScriptClip *>(machine.resolveTarget(host.root(), machine.toString(target)));
}

} // namespace

void installSelection(Machine &machine, ScriptHost &host)
{
    Object *selection = newBroadcaster(machine, QStringLiteral("Selection"));
    machine.defineMethod(selection, QStringLiteral("getFocus"), [&host](Machine &m, Object *, Arguments) {
        ScriptClip *focus = host.focus().focus();
        // Scripts get the focused object as its path in text, and null when nothing has the focus.
        return focus ? Value(m.toString(m.clipObject(focus))) : Value::null();
    });
    machine.defineMethod(selection, QStringLiteral("setFocus"), [&host](Machine &m, Object *, Arguments a) {
        const Value target = argument(a, 0);
        ScriptClip *clip = target.isNullish() ? nullptr : targetOf(m, host, target);
        // Null or undefined as an argument takes the focus away, but a call with no argument at
        // all is refused, though its target reads as undefined too. A target that resolves to no
        // clip, or to one that may not take the focus, leaves the focus as it was.
        if (a.empty() || (!target.isNullish() && !clip) || (clip && !host.focus().mayTakeFocus(clip)))
            return Value(false);
        host.focus().setFocus(clip);
        // Flash answers false once the focus is on an object, true when it is taken away.
        return Value(!clip);
    });
    // Builds the three index getters. The flags are copied into each, as `index` itself is gone
    // once installation ends. The caret is reported at the end of the selection.
    const auto index = [&host](bool begin, bool caret) {
        return [&host, begin, caret](Machine &, Object *, Arguments) {
            if (!host.textFields().fieldOf(host.textFields().focus()))
                return Value(-1);
            const auto [first, last] = host.textFields().selection();
            return Value(double(begin && !caret ? first : last));
        };
    };
    machine.defineMethod(selection, QStringLiteral("getBeginIndex"), index(true, false));
    machine.defineMethod(selection, QStringLiteral("getEndIndex"), index(false, false));
    machine.defineMethod(selection, QStringLiteral("getCaretIndex"), index(false, true));
    machine.defineMethod(selection, QStringLiteral("setSelection"), [&host](Machine &m, Object *, Arguments a) {
        host.textFields().setSelection(m.toInt32(argument(a, 0)), m.toInt32(argument(a, 1)));
        return Value();
    });
    defineListenerMethods(machine, selection, QStringLiteral("Selection"));
}

} // namespace playback::builtins
