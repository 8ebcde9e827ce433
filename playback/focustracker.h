#pragma once

#include <QHash>
#include <QRectF>

#include <optional>
#include <utility>
#include <vector>

namespace avm1 {
class Object;
}

namespace playback {

class ScriptClip;
class ScriptHost;
struct TimelineState;

// The object with the keyboard focus as Flash keeps it: Selection.setFocus and Tab move it, the old
// and new objects and Selection's listeners hear of each move, and the yellow rectangle shows it.
//
// Tab indices are held by timeline address: the host's removing() calls forget() before a timeline
// goes.
class FocusTracker final
{
public:
    // A focus shown takes Enter and Space as a click; a hidden one (a text field's, or a clip that
    // draws nothing) still gets its key handlers; none after a click.
    enum class Highlight : quint8 { Inactive, Shown, Hidden };

    explicit FocusTracker(ScriptHost &host);
    Q_DISABLE_COPY_MOVE(FocusTracker)

    ScriptClip *focus() const;
    // Buttons and text fields may take the focus, and clips that act as buttons or have focusEnabled;
    // never the root.
    bool mayTakeFocus(ScriptClip *clip);
    // A script's move: the roll-over it brings runs once the script is over, as in Flash.
    void setFocus(ScriptClip *to);
    // The window lost the keyboard: the focus goes, rolled out at once.
    void windowLost();
    // The focus leaves `clip` or what is inside it, as a script removes it.
    void dropWithin(ScriptClip *clip);
    // Tab: the next object in the tab order, or the previous one with Shift, rolled over then focused.
    void cycle(bool reverse);
    // The objects Tab visits, in order: by tabIndex when any has one, else by position.
    std::vector<ScriptClip *> tabOrder();
    // A click on a selectable field gives it the focus; anywhere else takes a field's away. Other
    // objects take the focus from the keys only.
    void clicked(ScriptClip *field);

    Highlight highlight() const { return m_highlight; }
    // A press of the left button hides the highlight; in movies of SWF 8 and older, so does any other
    // use of the mouse but the middle button.
    void mouseUsed(bool leftPress);
    // The rectangle to draw around the focus, in stage twips.
    std::optional<QRectF> highlightBounds() const;
    // The roll-over a script's setFocus left for after it.
    void runPendingRollOver();

    // tabIndex as Flash keeps it: a 32-bit integer, -1 the same as none.
    std::optional<qint32> tabIndex(TimelineState &timeline) const;
    void setTabIndex(TimelineState &timeline, std::optional<qint32> index);
    // The property on MovieClip's prototype, or a button's or text field's own, enumerated. A text
    // field's wraps numbers and reads unsigned; the others' take a number out of range or NaN as the
    // lowest integer.
    enum class TabIndexStyle : quint8 { Clip, Button, Field };
    void defineTabIndex(avm1::Object *holder, TabIndexStyle style);
    void forget(TimelineState &timeline, const ScriptClip *clip);

private:
    bool isTabbable(ScriptClip *clip);
    // A clip with a button's handler, even one set to undefined.
    bool actsAsButton(ScriptClip *clip);
    void fillTabOrder(ScriptClip *container, std::vector<ScriptClip *> &order);
    // World bounds, or a button's hit area: what Flash highlights and orders by.
    QRectF bounds(const ScriptClip *clip) const;
    bool mayHighlight(ScriptClip *clip);
    void updateHighlight();
    void moveFocus(ScriptClip *to);

    ScriptHost &m_host;
    QHash<TimelineState *, qint32> m_tabIndices;
    // Hover moves a script's setFocus made, from and to, by timeline; null for none or gone.
    std::vector<std::pair<TimelineState *, TimelineState *>> m_pendingRolls;
    Highlight m_highlight = Highlight::Inactive;
};

} // namespace playback
