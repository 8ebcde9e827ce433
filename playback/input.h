#pragma once

#include <QHash>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QTransform>

#include <functional>
#include <optional>
#include <span>

namespace playback {

// The handlers that make a clip act as a button.
std::span<const QString> buttonHandlers();

class ScriptClip;
class ScriptHost;
class TextFields;
struct ButtonData;
struct TimelineState;

// The mouse and the keys as a movie's scripts see them: the active clip or button under the pointer,
// roll-overs and presses with the button states and sounds they bring, dragging, and the keys held.
// Input arrives in stage twips.
//
// Clips are held by address and button states by their timeline's: the host's removing() calls
// forget() for every timeline that goes, before it is destroyed, and these tables rely on it.
// Key.isDown's code for the middle mouse button.
inline constexpr int middleButtonKey = 4;

class StageInput final
{
public:
    StageInput(ScriptHost &host, TextFields &fields);
    Q_DISABLE_COPY_MOVE(StageInput)

    void mouseMove(const QPointF &stageTwips);
    void mousePress();
    void mouseRelease();
    void mouseLeave();
    // After each frame the pointer, moved or not, is over what the frame left under it: a clip hidden,
    // moved or placed there rolls out or over as if the pointer had moved.
    void frameShown();
    // Flash's key codes (Key.LEFT = 37 and so on) and the character typed, if any.
    void keyPress(int keyCode, int ascii);
    void keyRelease(int keyCode, int ascii);
    // Text typed with no key of its own goes to the field in focus; no key event comes with it.
    void typeText(const QString &text);
    // Over an active button or clip with mouse handlers: the window shows the hand.
    bool wantsHandCursor() const;

    QPointF mouseTwips() const { return m_mouse; }
    bool mouseHidden() const { return m_mouseHidden; }
    void setMouseHidden(bool hidden) { m_mouseHidden = hidden; }
    bool keyDown(int keyCode) const { return m_keysDown.contains(keyCode); }
    // A key held with no key events: the mouse buttons have codes of their own.
    void setKeyHeld(int keyCode, bool held)
    {
        if (held)
            m_keysDown.insert(keyCode);
        else
            m_keysDown.remove(keyCode);
    }
    int lastKey() const { return m_lastKey; }
    int lastAscii() const { return m_lastAscii; }

    // A button just placed, with `timeline` its own: it shows its up state.
    void buttonPlaced(TimelineState &timeline, const ButtonData &button);
    void startDrag(ScriptClip *clip, bool lockCenter, const double *constraint);
    void stopDrag() { m_drag = {}; }
    // Hit test of a stage point against the clip's shapes, or a button's hit area.
    bool hitsShape(const ScriptClip *clip, const QPointF &stageTwips) const;
    void forget(TimelineState &timeline, const ScriptClip *clip);

    // The focus moving rolls the pointer's hover over to the object focused, as Flash does: a text
    // field takes it without events, and null is nothing. rollTo() fires the roll events at once; a
    // script's setFocus fires them later, by timeline, with rollEvents().
    TimelineState *hovered() const;
    void setHovered(ScriptClip *clip);
    void rollEvents(TimelineState *from, TimelineState *to);
    void rollTo(ScriptClip *clip);

private:
    struct Drag
    {
        ScriptClip *clip = nullptr;
        QPointF grab; // the mouse's offset from the clip's origin, in the parent's twips
        std::optional<QRectF> constraint;
    };

    ScriptClip *pick(TimelineState &timeline, const QTransform &toStage, const QPointF &point);
    ScriptClip *fieldUnderMouse() const; // the topmost level's first
    bool isActive(ScriptClip *clip);
    bool isEnabled(ScriptClip *clip);
    bool tracksAsMenu(ScriptClip *clip);
    void setButtonState(ScriptClip *clip, quint8 state);
    void playButtonSound(const ButtonData &button, quint16 condition);
    void buttonEvent(ScriptClip *clip, quint16 condition, const QString &method, quint32 clipEvent);
    // Whether a button had actions for the key.
    bool runButtonKeys(int buttonKey);
    // onKeyDown and onKeyUp reach the object in focus only, while its highlight is on.
    void callFocusKeyHandler(const QString &method);
    void pressFocused();
    // Typing into the field in focus: onChanged follows a change.
    void editFocusedField(const std::function<void()> &edit);
    void updateDrag();
    // What the pointer is over now: roll-overs and outs, or drags over and out while pressed.
    void updateHover();

    ScriptHost &m_host;
    TextFields &m_fields;
    QHash<TimelineState *, quint8> m_buttonStates;
    QPointF m_mouse;
    // The pointer moved over the stage and is still on it; the hover is the pointer's, not the focus's.
    bool m_pointerOnStage = false;
    bool m_hoverFromPointer = true;
    bool m_mouseHidden = false;
    ScriptClip *m_hover = nullptr;
    ScriptClip *m_pressed = nullptr;
    bool m_mouseDown = false;
    Drag m_drag;
    QSet<int> m_keysDown;
    int m_lastKey = 0;
    int m_lastAscii = 0;
};

} // namespace playback
