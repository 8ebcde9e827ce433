/*
 * Connects text fields on the timeline to scripts, to the variables they are bound to and to the
 * keyboard. A field's text sits on its display object and its settings in an `EditTextData` that
 * is replaced, not altered, on a change; most changes end in fitToText, which resizes auto-sized
 * fields. setText carries new text out to the bound variable, and showVariable brings a changed
 * variable back in. Fields are keyed by the address of their `TimelineState`, from setUp until
 * forget, and script functions look the clip up again from that key at every call.
 */
#include "playback/textfields.h"

#include "avm1/machine.h"
#include "playback/edittext.h"
#include "playback/htmltext.h"
#include "playback/movie.h"
#include "playback/scripthost.h"
#include "playback/textfieldproperties.h"
#include "playback/textlayout.h"
#include "playback/textmeasures.h"
#include "render/shapeconversion.h"

#include <algorithm>

namespace playback {

TextFields::TextFields(avm1::Machine &machine, const ScriptHost &host) : m_machine(machine), m_host(host) {}

// Null means there is no clip, no display object or no text field behind it, and the other methods
// use that as their test. Ask again after a call that may reach edit or fitToText, since both
// replace the data this points to.
const EditTextData *TextFields::fieldOf(const ScriptClip *clip) const
{
    if (!clip || !clip->object())
        return nullptr;
    return clip->movie().editTextOf(*clip->object());
}

QString TextFields::text(const ScriptClip *clip) const
{
    const EditTextData *data = fieldOf(clip);
    if (!data)
        return {};
    // Until something sets a text on this instance, the definition's initial text shows through.
    return clip->object()->text.value_or(data->initialText);
}

QString TextFields::htmlText(const ScriptClip *clip) const
{
    const EditTextData *data = fieldOf(clip);
    if (!data || !data->field.html)
        return text(clip);
    const QString shown = text(clip);
    return htmlOf(shown, runsOf(*data, shown.size()));
}

// A field that is not HTML takes the markup as its text.
void TextFields::setHtmlText(ScriptClip *clip, const QString &html)
{
    const EditTextData *data = fieldOf(clip);
    if (!data || !data->field.html)
        return setText(clip, html, true);
    // Text outside the markup's own formatting starts from the format that new text in this field
    // takes.
    HtmlText read = parseHtml(html, newTextFormat(*data),
                              {data->field.multiline, data->condenseWhite, clip->movie().swfVersion() < 8});
    // setText drops the old runs, so the parsed ones must follow it; in the other order they would
    // be lost. A bound variable receives the plain text, without markup.
    setText(clip, read.text, true);
    edit(clip, [&read](EditTextData &changed) { changed.runs = std::move(read.runs); });
}

// Replaces the characters from `begin` up to but not including `end`, and keeps the formats around
// them. The positions are not clamped here, so the caller passes 0 <= begin <= end <= length. With
// two runs of 5, replacing 3 to 7 by "ab" keeps 3 characters of the first run, adds a run of 2 and
// keeps 3 of the second, which matches the new length of 8.
void TextFields::replaceText(ScriptClip *clip, qsizetype begin, qsizetype end, const QString &inserted)
{
    const EditTextData *data = fieldOf(clip);
    if (!data)
        return;
    const QString before = text(clip);
    const FormatRun added{inserted.size(), newTextFormat(*data)};
    std::vector<FormatRun> replaced;
    qsizetype start = 0;
    bool placed = false;
    for (const FormatRun &run : runsOf(*data, before.size())) {
        const qsizetype stop = start + run.length;
        if (start < begin)
            replaced.push_back({std::min(stop, begin) - start, run.format});
        // With >=, an insertion exactly where a run ends goes right behind that run, ahead of the
        // next one. `placed` keeps later runs from adding it again.
        if (!placed && stop >= begin) {
            replaced.push_back(added);
            placed = true;
        }
        // A run that reaches past `end` keeps its tail. A run spanning the whole replaced range
        // therefore appears twice, once on each side of the insertion.
        if (stop > end)
            replaced.push_back({stop - std::max(start, end), run.format});
        start = stop;
    }
    // Reached when no run stops at or after `begin`, as when there are no runs at all.
    if (!placed)
        replaced.push_back(added);
    joinRuns(replaced);
    // The text goes first because setText clears the runs.
    setText(clip, QString(before).replace(begin, end - begin, inserted), true);
    setRuns(clip, std::move(replaced));
}

void TextFields::setRuns(ScriptClip *clip, std::vector<FormatRun> runs)
{
    edit(clip, [&runs](EditTextData &changed) { changed.runs = std::move(runs); });
}

void TextFields::setText(ScriptClip *clip, const QString &text, bool updateVariable)
{
    if (!fieldOf(clip))
        return;
    // Runs are measured against the old text and would not fit the new one. The check saves a
    // field without runs from getting a needless copy of its data.
    if (!fieldOf(clip)->runs.empty())
        edit(clip, [](EditTextData &changed) { changed.runs.clear(); });
    clip->object()->text = text;
    fitToText(clip);
    if (!updateVariable || fieldOf(clip)->field.variableName.isEmpty())
        return;
    const auto [owner, name] = variableOf(clip);
    if (!owner)
        return;
    avm1::Object *variables = m_machine.clipObject(owner);
    m_machine.setMember(variables, name, text);
    // Records what the variable really holds after the write, which need not be `text`.
    // showVariable compares against this, so the field keeps its new text even if the write did
    // not take.
    m_variableShown.insert(&clip->timeline(), {m_machine.toString(m_machine.getMember(variables, name))});
}

// Splits the variable's path at its last colon or dot: "_root.menu.title" gives the clip at
// "_root.menu" and the name "title". A bare name belongs to the field's parent. `clip` must be a
// text field, and callers check the owner for null in case the path leads nowhere.
std::pair<ScriptClip *, QString> TextFields::variableOf(ScriptClip *clip)
{
    QString path = fieldOf(clip)->field.variableName;
    ScriptClip *owner = clip->parentClip();
    const qsizetype split = std::max(path.lastIndexOf(QLatin1Char(':')), path.lastIndexOf(QLatin1Char('.')));
    if (split >= 0) {
        owner = static_cast<ScriptClip *>(m_machine.resolveTarget(owner, path.left(split)));
        path = path.mid(split + 1);
    }
    return {owner, path};
}

void TextFields::setUp(ScriptClip *clip)
{
    if (!clip)
        return;
    m_fields.insert(&clip->timeline());
    avm1::Object *object = m_machine.clipObject(clip);
    TextFields *fields = this;
    // The functions below capture this key and not the clip, so they cope with a lookup that finds
    // no clip.
    TimelineState *key = &clip->timeline();
    const auto bind = [&](const QString &name, bool html) {
        // The property is defined first so that there is an entry to hang the getter and setter
        // on. DontEnum keeps it out of a script's for..in loops.
        object->define(name, avm1::Value(), avm1::PropertyFlag::DontEnum);
        avm1::Property *property = object->properties().find(name, true);
        property->getter = m_machine.newFunction([fields, key, html](avm1::Machine &, avm1::Object *, avm1::Arguments) {
            // A script that set the variable reads the field's new text at once.
            ScriptClip *field = fields->m_host.clipFor(*key);
            fields->showVariable(field);
            return avm1::Value(html ? fields->htmlText(field) : fields->text(field));
        });
        property->setter = m_machine.newFunction(
            [fields, key, html](avm1::Machine &machine, avm1::Object *, avm1::Arguments arguments) {
                const QString text = machine.toString(arguments.empty() ? avm1::Value() : arguments[0]);
                ScriptClip *field = fields->m_host.clipFor(*key);
                if (html)
                    fields->setHtmlText(field, text);
                else
                    fields->setText(field, text, true);
                return avm1::Value();
            });
    };
    bind(QStringLiteral("text"), false);
    bind(QStringLiteral("htmlText"), true);
    for (const TextFieldProperty &row : textFieldProperties())
        defineSetting(object, key, row);
    defineMeasures(object, key);
    object->define(QStringLiteral("length"), avm1::Value(), avm1::PropertyFlag::DontEnum);
    // No setter is attached to `length`. The getter shows the variable first, so that it counts
    // the text the field is about to display.
    object->properties().find(QStringLiteral("length"), true)->getter =
        m_machine.newFunction([fields, key](avm1::Machine &, avm1::Object *, avm1::Arguments) {
            ScriptClip *field = fields->m_host.clipFor(*key);
            fields->showVariable(field);
            return field ? avm1::Value(double(fields->text(field).size())) : avm1::Value();
        });
    // Binding comes before fitting because it may change the text. The explicit fit also covers
    // fields without a variable, for which bindVariable returns early.
    bindVariable(clip);
    fitToText(clip);
}

// A variable not yet set takes the text the field comes with, if it comes with one, as in Flash; the
// field then shows its variable.
void TextFields::bindVariable(ScriptClip *clip)
{
    const EditTextData *data = fieldOf(clip);
    // Forgets what the previous variable showed. Otherwise a new variable holding the same text
    // would count as unchanged, and the field would not take it over.
    m_variableShown.remove(&clip->timeline());
    if (!data || data->field.variableName.isEmpty())
        return;
    const auto [owner, name] = variableOf(clip);
    if (owner && data->field.initialText && m_machine.getMember(m_machine.clipObject(owner), name).isUndefined())
        m_machine.setMember(m_machine.clipObject(owner), name, data->initialText);
    showVariable(clip);
}

// Applies a change to a copy and then swaps the copy in, so other instances sharing the old data
// do not see it. Does nothing if the clip is not a text field.
void TextFields::edit(ScriptClip *clip, const std::function<void(EditTextData &)> &change)
{
    const EditTextData *data = fieldOf(clip);
    if (!data)
        return;
    auto changed = std::make_shared<EditTextData>(*data);
    change(*changed);
    clip->object()->field = std::move(changed);
    fitToText(clip);
}

void TextFields::fitToText(ScriptClip *clip)
{
    const EditTextData *data = fieldOf(clip);
    if (!data || data->autoSize == QLatin1String("none"))
        return;
    const TextLayout laidOut = layout(clip);
    const swf::Rect &bounds = data->field.bounds;
    // A word-wrapped field keeps its width and changes in height alone; otherwise both follow the
    // text, plus 80.
    const int width = data->field.wordWrap ? bounds.width() : laidOut.width + 80;
    const int height = laidOut.height + 80;
    if (width == bounds.width() && height == bounds.height())
        return;
    // Negative when the field shrinks, which moves it the other way. If the width goes from 600 to
    // 1000, `grown` is 400: a centred field moves left by 200, a right-aligned one by 400, and a
    // left-aligned one stays put.
    const int grown = width - bounds.width();
    if (data->autoSize == QLatin1String("center"))
        clip->object()->matrix.translateX -= grown / 2;
    else if (data->autoSize == QLatin1String("right"))
        clip->object()->matrix.translateX -= grown;
    // Done here and not through edit, which would call fitToText again. The swap comes last
    // because `data` and `bounds` may point into the object it releases.
    auto changed = std::make_shared<EditTextData>(*data);
    changed->field.bounds.xMax = bounds.xMin + width;
    changed->field.bounds.yMax = bounds.yMin + height;
    clip->object()->field = std::move(changed);
}

// A setting changes the field's own copy of its definition, made on the first change.
void TextFields::defineSetting(avm1::Object *object, TimelineState *key, const TextFieldProperty &row)
{
    const QString name = QString::fromLatin1(row.name);
    object->define(name, avm1::Value(), avm1::PropertyFlag::DontEnum);
    avm1::Property *property = object->properties().find(name, true);
    TextFields *fields = this;
    property->getter =
        m_machine.newFunction([fields, key, &row](avm1::Machine &machine, avm1::Object *, avm1::Arguments) {
            const EditTextData *data = fields->fieldOf(fields->m_host.clipFor(*key));
            return data ? row.get(machine, *data) : avm1::Value();
        });
    property->setter =
        m_machine.newFunction([fields, key, &row](avm1::Machine &machine, avm1::Object *, avm1::Arguments arguments) {
            const avm1::Value value = arguments.empty() ? avm1::Value() : arguments[0];
            ScriptClip *field = fields->m_host.clipFor(*key);
            fields->edit(field, [&](EditTextData &data) { row.set(machine, data, value); });
            // A new variable name takes effect at once. This must follow the edit, since
            // bindVariable reads the name from the field's data.
            if (qstrcmp(row.name, "variable") == 0)
                fields->bindVariable(field);
            return avm1::Value();
        });
}

// Dereferences the field's data unchecked, so callers first make sure that fieldOf is not null.
TextLayout TextFields::layout(const ScriptClip *clip) const
{
    return layOutField(*fieldOf(clip), text(clip), clip->movie().fonts(), clip->movie().swfVersion());
}

void TextFields::defineMeasures(avm1::Object *object, TimelineState *key)
{
    TextFields *fields = this;
    for (const TextMeasure &row : textMeasures()) {
        const QString name = QString::fromLatin1(row.name);
        object->define(name, avm1::Value(), avm1::PropertyFlag::DontEnum);
        avm1::Property *property = object->properties().find(name, true);
        property->getter = m_machine.newFunction([fields, key, &row](avm1::Machine &, avm1::Object *, avm1::Arguments) {
            ScriptClip *field = fields->m_host.clipFor(*key);
            if (!fields->fieldOf(field))
                return avm1::Value();
            // Shows a changed variable first so that the measure fits the current text. That may
            // replace the field's data, hence the fresh fieldOf below.
            fields->showVariable(field);
            return row.get(*fields->fieldOf(field), fields->layout(field));
        });
        // A measure without a setter stays read-only.
        if (!row.set)
            continue;
        property->setter = m_machine.newFunction(
            [fields, key, &row](avm1::Machine &machine, avm1::Object *, avm1::Arguments arguments) {
                ScriptClip *field = fields->m_host.clipFor(*key);
                if (!fields->fieldOf(field))
                    return avm1::Value();
                const double value = machine.toNumber(arguments.empty() ? avm1::Value() : arguments[0]);
                // The layout is taken before the edit, so the setter works from the field as it
                // was when the script assigned the value.
                const TextLayout laidOut = fields->layout(field);
                fields->edit(field, [&](EditTextData &data) { row.set(data, laidOut, value); });
                return avm1::Value();
            });
    }
}

void TextFields::update()
{
    // Passing true for `frameEnd` makes a variable that still holds the same object be turned into
    // text again. Keys without a clip are skipped inside showVariable.
    for (TimelineState *timeline : std::as_const(m_fields))
        showVariable(m_host.clipFor(*timeline), true);
}

void TextFields::showVariable(ScriptClip *clip, bool frameEnd)
{
    if (!fieldOf(clip) || fieldOf(clip)->field.variableName.isEmpty())
        return;
    const auto [owner, name] = variableOf(clip);
    if (!owner)
        return;
    const avm1::Value value = m_machine.getMember(m_machine.clipObject(owner), name);
    if (value.isUndefined())
        return;
    // Only a change of the variable shows: a field whose text a script set keeps it while the
    // variable holds what the field last showed, as when the variable could not be written.
    const auto last = m_variableShown.constFind(&clip->timeline());
    const quintptr object = quintptr(value.object());
    // Between updates, a variable holding the object last shown is not converted again. If the
    // object's contents change but not its identity, the new text appears at the next update.
    if (!frameEnd && object && last != m_variableShown.constEnd() && last->object == object)
        return;
    const QString shown = m_machine.toString(value);
    // Must be worked out before the insert, which overwrites the entry `last` refers to. If the
    // variable was last seen as "5" and a script has since put "9" in the field, a variable still
    // at "5" leaves the "9" alone, while a change to "6" shows.
    const bool unchanged = last != m_variableShown.constEnd() && last->text == shown;
    m_variableShown.insert(&clip->timeline(), {shown, object});
    if (unchanged)
        return;
    if (clip->object()->text == shown)
        return;
    // Set directly and not through setText, which would write the text back to the variable.
    clip->object()->text = shown;
    fitToText(clip);
}

// Removes everything kept under this timeline's address, so that no later lookup or update uses
// it. The clip is compared but not dereferenced.
void TextFields::forget(TimelineState &timeline, const ScriptClip *clip)
{
    m_fields.remove(&timeline);
    m_variableShown.remove(&timeline);
    m_keptSelections.remove(&timeline);
    if (m_focus == clip)
        m_focus = nullptr;
}

ScriptClip *TextFields::fieldAt(TimelineState &timeline, const QTransform &toStage, const QPointF &point) const
{
    // Runs backwards, so where fields overlap the later entry in the list wins. Invisible objects
    // are skipped together with everything inside them.
    for (auto it = timeline.displayList.rbegin(); it != timeline.displayList.rend(); ++it) {
        DisplayObject &object = it->second;
        if (!object.timeline || !object.visible)
            continue;
        // QTransform products apply the left side first: the object's own matrix, then the way
        // from its parent to the stage.
        const QTransform transform = render::toTransform(object.matrix) * toStage;
        ScriptClip *clip = m_host.clipFor(*object.timeline);
        if (const EditTextData *data = fieldOf(clip)) {
            // A field with `noSelect` is passed over and the search goes on beneath it. mapRect
            // yields the upright box around the mapped bounds, so a rotated field is tested by
            // that box.
            const swf::Rect &b = data->field.bounds;
            if (!data->field.noSelect &&
                transform.mapRect(QRectF(b.xMin, b.yMin, b.width(), b.height())).contains(point))
                return clip;
        } else if (ScriptClip *inner = fieldAt(*object.timeline, transform, point)) {
            return inner;
        }
    }
    return nullptr;
}

void TextFields::setFocus(ScriptClip *clip)
{
    // The field losing focus keeps its selection for selectionOf. Focusing the same field again
    // stores nothing and selects its whole text anew.
    if (fieldOf(m_focus) && m_focus != clip)
        m_keptSelections.insert(&m_focus->timeline(), m_selection);
    m_focus = clip;
    m_selection = {0, fieldOf(clip) ? text(clip).size() : 0};
}

std::pair<qsizetype, qsizetype> TextFields::selectionOf(ScriptClip *clip) const
{
    if (clip == m_focus)
        return m_selection;
    // A field with no stored selection yields 0, 0. The text may have become shorter since, so a
    // stored 4 to 9 in a text of 6 is returned as 4 to 6.
    const auto [begin, end] = m_keptSelections.value(&clip->timeline());
    const qsizetype length = text(clip).size();
    return {std::min(begin, length), std::min(end, length)};
}

void TextFields::setSelectionOf(ScriptClip *clip, qsizetype begin, qsizetype end)
{
    if (clip == m_focus)
        setSelection(begin, end);
    else
        m_keptSelections.insert(&clip->timeline(), {begin, end});
}

void TextFields::setSelection(qsizetype begin, qsizetype end)
{
    const qsizetype length = fieldOf(m_focus) ? text(m_focus).size() : 0;
    // Both ends are clamped first and then put in order: 8 and 2 in a text of 5 become 5 and 2,
    // stored as 2 to 5. Without a focused field both are 0.
    begin = std::clamp<qsizetype>(begin, 0, length);
    end = std::clamp<qsizetype>(end, 0, length);
    m_selection = {std::min(begin, end), std::max(begin, end)};
}

void TextFields::type(int keyCode, int ascii)
{
    if (!fieldOf(m_focus))
        return;
    QString typed = text(m_focus);
    const quint16 limit = fieldOf(m_focus)->field.maxLength.value_or(0);
    // Key 8 removes the last character and does nothing to an empty text. Key 13 in a single-line
    // field falls through to the last test, where an `ascii` of 13 is below 32 and adds nothing.
    // The length limit applies to that last branch, not to line breaks.
    if (keyCode == 8)
        typed.chop(1);
    else if (keyCode == 13 && fieldOf(m_focus)->field.multiline)
        typed += QLatin1Char('\n');
    else if (ascii >= 32 && (limit == 0 || typed.size() < limit))
        typed += QChar(ascii);
    setText(m_focus, typed, true);
}

void TextFields::typeText(const QString &text)
{
    if (!fieldOf(m_focus))
        return;
    // The parameter hides the method of the same name, hence `this->`.
    QString typed = this->text(m_focus);
    const quint16 limit = fieldOf(m_focus)->field.maxLength.value_or(0);
    // Goes by whole code points, so a character that needs two UTF-16 units is neither split nor
    // counted twice against the limit. Control characters are dropped, line breaks included. With
    // a limit of 3, adding "cde" to "ab" leaves "abc".
    for (const char32_t character : text.toUcs4()) {
        if (character < 32 || (limit != 0 && typed.toUcs4().size() >= limit))
            continue;
        typed += QString::fromUcs4(&character, 1);
    }
    // One call for the whole string, so the bound variable is written once and not per character.
    setText(m_focus, typed, true);
}

} // namespace playback
