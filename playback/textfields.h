#pragma once

#include <QHash>
#include <QPointF>
#include <QSet>
#include <QString>
#include <QTransform>

#include <functional>
#include <utility>
#include <vector>

namespace avm1 {
class Machine;
class Object;
} // namespace avm1

namespace playback {

class ScriptClip;
class ScriptHost;
struct EditTextData;
struct FormatRun;
struct TextLayout;
struct TextFieldProperty;
struct TimelineState;

// The movie's text fields as scripts see them: their text and htmlText, the variables they show, and
// the field that takes the keys typed.
//
// Fields are held by their timeline's address and the focus by the field's: the host's removing()
// calls forget() for every timeline that goes, before it is destroyed, and these tables rely on it.
class TextFields final
{
public:
    TextFields(avm1::Machine &machine, const ScriptHost &host);
    Q_DISABLE_COPY_MOVE(TextFields)

    // A field just placed: its script object gets text and htmlText, and its variable the field's text
    // if the variable has none yet.
    void setUp(ScriptClip *clip);
    // After each frame and each input: bound fields show their variables' values.
    void update();
    void forget(TimelineState &timeline, const ScriptClip *clip);

    // The field's definition, null when the clip is not a text field.
    const EditTextData *fieldOf(const ScriptClip *clip) const;

    // The selectable field under a stage point, searched from `timeline` down, topmost first.
    ScriptClip *fieldAt(TimelineState &timeline, const QTransform &toStage, const QPointF &point) const;
    // The object in focus: a field takes the keys typed. A field that gets it has all its text selected.
    ScriptClip *focus() const { return m_focus; }
    void setFocus(ScriptClip *clip);
    // The focused field's selection, from begin to end, as indices into its text.
    std::pair<qsizetype, qsizetype> selection() const { return m_selection; }
    void setSelection(qsizetype begin, qsizetype end);
    // Any field's selection: a field out of focus keeps the one it had, or none at its start.
    std::pair<qsizetype, qsizetype> selectionOf(ScriptClip *clip) const;
    void setSelectionOf(ScriptClip *clip, qsizetype begin, qsizetype end);
    // A key typed goes to the field in focus, if any.
    void type(int keyCode, int ascii);
    // Text typed with no key of its own (an input method's), into the field in focus, if any.
    void typeText(const QString &text);

    // A field's text as shown, and a script's or the user's change to it.
    QString text(const ScriptClip *clip) const;
    // Setting the text gives it all the format for new text.
    void setText(ScriptClip *clip, const QString &text, bool updateVariable);
    // An HTML field's text and formats as Flash writes them, and markup read into them.
    QString htmlText(const ScriptClip *clip) const;
    void setHtmlText(ScriptClip *clip, const QString &html);
    // Characters [begin, end) replaced: the new ones take the format for new text, the others keep theirs.
    void replaceText(ScriptClip *clip, qsizetype begin, qsizetype end, const QString &inserted);
    // New formats for the field's text, as many characters as it has.
    void setRuns(ScriptClip *clip, std::vector<FormatRun> runs);
    // The field's text laid out in the field's width.
    TextLayout layout(const ScriptClip *clip) const;
    // A change to the field's settings, made on its own copy of the definition.
    void edit(ScriptClip *clip, const std::function<void(EditTextData &)> &change);

private:
    // The clip and name a field's variable path ("x", "a.b.x", "/a:x") name, from its timeline.
    std::pair<ScriptClip *, QString> variableOf(ScriptClip *clip);
    // A field given a variable, on the stage or by a script, starts showing it.
    void bindVariable(ScriptClip *clip);
    // A bound field shows its variable's value. Between frames an object the variable still holds
    // keeps the text it gave: Flash turns it into text again once a frame.
    void showVariable(ScriptClip *clip, bool frameEnd = false);
    void defineSetting(avm1::Object *object, TimelineState *key, const TextFieldProperty &row);
    void defineMeasures(avm1::Object *object, TimelineState *key);
    // A field that sizes itself to its text takes the layout's size, growing from the side it is
    // anchored by.
    void fitToText(ScriptClip *clip);

    avm1::Machine &m_machine;
    const ScriptHost &m_host;
    QSet<TimelineState *> m_fields;
    // What each bound field last took from its variable, and the object it came from, compared by
    // address only.
    struct Shown
    {
        QString text;
        quintptr object = 0;
    };
    QHash<TimelineState *, Shown> m_variableShown;
    ScriptClip *m_focus = nullptr;
    std::pair<qsizetype, qsizetype> m_selection;
    QHash<TimelineState *, std::pair<qsizetype, qsizetype>> m_keptSelections;
};

} // namespace playback
