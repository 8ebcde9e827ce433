/*
 * Turns pointer and key input into button states, button sounds, clip events and calls of script
 * handlers. Pointer moves, presses, releases and finished frames meet in updateHover(), which
 * picks the topmost active clip and decides what was entered or left; press and release then act
 * on the hover it leaves. Keys go to scripts first, then to button key actions, and only then to
 * the field or object in focus. Scripts run in the middle of these steps and may remove clips, so
 * several methods keep a timeline's address and ask the host for its clip again before going on.
 */
#include "playback/input.h"

#include "avm1/machine.h"
#include "playback/buttondata.h"
#include "playback/clipactions.h"
#include "playback/focustracker.h"
#include "playback/movie.h"
#include "playback/scripthost.h"
#include "playback/textfields.h"
#include "render/painter.h"
#include "render/shapeconversion.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace playback {

namespace {

using render::toTransform;

constexpr int tabKey = 9;
constexpr int enterKey = 13;
constexpr int shiftKey = 16;

// Fills a button's own display list with the records of `state`.
void show(TimelineState &timeline, const ButtonData &button, quint8 state)
{
    for (const ButtonRecordData &record : button.records) {
        // The states are bits: one record can belong to several states and is then shown in each
        // of them.
        if (!(record.states & state))
            continue;
        // A depth already filled is overwritten, so of two matching records at one depth the later
        // one shows.
        DisplayObject &child = timeline.displayList[record.depth];
        child.characterId = record.characterId;
        child.matrix = record.matrix;
        child.colorTransform = record.colorTransform;
    }
}

} // namespace

std::span<const QString> buttonHandlers()
{
    static const QString names[] = {QStringLiteral("onPress"),          QStringLiteral("onRelease"),
                                    QStringLiteral("onReleaseOutside"), QStringLiteral("onRollOut"),
                                    QStringLiteral("onRollOver"),       QStringLiteral("onDragOut"),
                                    QStringLiteral("onDragOver")};
    // The span points into static storage and stays valid after the call.
    return names;
}

StageInput::StageInput(ScriptHost &host, TextFields &fields) : m_host(host), m_fields(fields) {}

void StageInput::buttonPlaced(TimelineState &timeline, const ButtonData &button)
{
    // 0 matches none of the states, so the first setButtonState() rebuilds the list even when it
    // asks for ButtonUp.
    m_buttonStates.insert(&timeline, 0);
    show(timeline, button, ButtonUp);
}

// With a null clip only the button state is dropped. Resetting m_drag as a whole clears the grab
// and the constraint with the clip, and updateDrag() then does nothing.
void StageInput::forget(TimelineState &timeline, const ScriptClip *clip)
{
    m_buttonStates.remove(&timeline);
    if (!clip)
        return;
    if (m_hover == clip)
        m_hover = nullptr;
    if (m_pressed == clip)
        m_pressed = nullptr;
    if (m_drag.clip == clip)
        m_drag = {};
}

void StageInput::setButtonState(ScriptClip *clip, quint8 state)
{
    if (!clip || !clip->object())
        return;
    const auto &buttons = clip->movie().buttons();
    const auto button = buttons.find(clip->object()->characterId);
    // A button already in the state keeps its children as they are; going on would remove them and
    // place new ones.
    if (button == buttons.end() || m_buttonStates.value(&clip->timeline()) == state)
        return;
    m_buttonStates.insert(&clip->timeline(), state);
    TimelineState &timeline = clip->timeline();
    // The depths are copied first, since removing entries while walking the display list would
    // invalidate the iteration.
    std::vector<int> stale;
    for (const auto &[depth, child] : timeline.displayList)
        stale.push_back(depth);
    for (int depth : stale)
        m_host.runner().removeDepth(timeline, depth);
    // The list has been emptied by now, so only records of the new state end up in it.
    show(timeline, button->second, state);
}

void StageInput::startDrag(ScriptClip *clip, bool lockCenter, const double *constraint)
{
    // A clip without a parent cannot be dragged: grab, constraint and position are all in the
    // parent's twips.
    if (!clip || !clip->object() || !clip->parentClip())
        return;
    // Starting afresh keeps the constraint of an earlier drag from carrying over to this one.
    m_drag = {};
    m_drag.clip = clip;
    // A dragged clip no longer follows its timeline's moves, even once it is dropped.
    clip->object()->movedByScript = true;
    const QPointF inParent = clip->parentClip()->toStage().inverted().map(m_mouse);
    const QPointF origin(clip->object()->matrix.translateX, clip->object()->matrix.translateY);
    // With the clip's origin at (400, 200) and the mouse at (1000, 500), grab is (-600, -300); a
    // mouse moved to (1100, 500) then puts the origin at (500, 200). With lockCenter the grab is
    // zero and the origin sits on the mouse itself.
    m_drag.grab = lockCenter ? QPointF() : origin - inParent;
    if (constraint) {
        // The constraint is left, top, right, bottom in pixels of 20 twips: 10, 20, 110, 70
        // becomes 200 to 2200 across and 400 to 1400 down.
        const QRectF area(QPointF(constraint[0] * 20, constraint[1] * 20),
                          QPointF(constraint[2] * 20, constraint[3] * 20));
        // Edges given in reverse are swapped here, because std::clamp in updateDrag() needs its
        // lower bound not to exceed the upper.
        m_drag.constraint = area.normalized();
    }
    // The clip takes its place at once, without waiting for the next mouse move.
    updateDrag();
}

void StageInput::updateDrag()
{
    if (!m_drag.clip || !m_drag.clip->object())
        return;
    // The parent's transform is read again on each update, so the clip keeps to the mouse even if
    // the parent has moved, turned or been scaled since the drag began.
    QPointF target = m_drag.clip->parentClip()->toStage().inverted().map(m_mouse) + m_drag.grab;
    if (m_drag.constraint) {
        target.setX(std::clamp(target.x(), m_drag.constraint->left(), m_drag.constraint->right()));
        target.setY(std::clamp(target.y(), m_drag.constraint->top(), m_drag.constraint->bottom()));
    }
    // The matrix holds its translation in whole twips, so the mapped position is rounded, not cut
    // off.
    m_drag.clip->object()->matrix.translateX = qint32(std::round(target.x()));
    m_drag.clip->object()->matrix.translateY = qint32(std::round(target.y()));
}

bool StageInput::hitsShape(const ScriptClip *clip, const QPointF &stageTwips) const
{
    // The point is taken into the clip's own space once; from there on shapes are tested with the
    // matrices below the clip only.
    const QPointF local = clip->toStage().inverted().map(stageTwips);
    if (clip->object()) {
        const Movie &movie = clip->movie();
        const auto button = movie.buttons().find(clip->object()->characterId);
        if (button != movie.buttons().end()) {
            for (const ButtonRecordData &record : button->second.records) {
                // A button is hit by its hit records alone. What it shows at the moment plays no
                // part, so a button with no record for ButtonHit is never hit.
                if (!(record.states & ButtonHit))
                    continue;
                const QPainterPath path =
                    movie.characters().clipPath(record.characterId, toTransform(record.matrix), 0);
                if (path.contains(local))
                    return true;
            }
            return false;
        }
    }
    // The search calls itself for nested timelines, which is why it is a std::function captured by
    // reference and not a plain lambda.
    std::function<bool(const TimelineState &, const QPointF &)> hits = [&](const TimelineState &timeline,
                                                                           const QPointF &point) {
        // What scripts drew on the timeline counts as part of its shape, along with the objects
        // placed there.
        if (!timeline.drawing.isEmpty() &&
            render::Painter::clipPath(*timeline.drawing.graphic(), QTransform()).contains(point))
            return true;
        for (const auto &[depth, object] : timeline.displayList) {
            if (!object.visible)
                continue;
            // Each level undoes its own matrix: the point goes down into the child's space, and
            // the child's shape is tested untransformed.
            const QPointF inner = toTransform(object.matrix).inverted().map(point);
            // A child with a timeline is searched in turn. For others the bounds are tested first,
            // and the outline is asked for only when the point lies within them.
            if (object.timeline) {
                if (hits(*object.timeline, inner))
                    return true;
            } else if (timeline.movie->characters()
                           .deviceBounds(object.characterId, QTransform(), object.ratio)
                           .contains(inner) &&
                       timeline.movie->characters()
                           .clipPath(object.characterId, QTransform(), object.ratio)
                           .contains(inner)) {
                return true;
            }
        }
        return false;
    };
    return hits(clip->timeline(), local);
}

bool StageInput::tracksAsMenu(ScriptClip *clip)
{
    // The property is read at each call, so a script may switch it on or off at any time.
    return m_host.machine().toBoolean(
        m_host.machine().getMember(m_host.machine().clipObject(clip), QStringLiteral("trackAsMenu")));
}

// Three things make a clip active: being a button, having a clip event for the mouse, or having a
// function under one of the names in buttonHandlers(). A button counts even with no actions at
// all.
bool StageInput::isActive(ScriptClip *clip)
{
    if (!clip->object())
        return false;
    if (clip->movie().buttons().count(clip->object()->characterId))
        return true;
    if (clip->object()->clipActions) {
        for (const ClipEventHandler &handler : *clip->object()->clipActions) {
            // Clip events outside this list, such as ClipMouseMove or ClipKeyDown, do not make a
            // clip catch the pointer.
            if (handler.events & (ClipPress | ClipRelease | ClipReleaseOutside | ClipRollOver | ClipRollOut |
                                  ClipDragOver | ClipDragOut))
                return true;
        }
    }
    avm1::Object *object = m_host.machine().clipObject(clip);
    for (const QString &name : buttonHandlers()) {
        const avm1::Value value = m_host.machine().getMember(object, name);
        // Only a function counts: onPress set to a number leaves the clip inactive.
        if (value.object() && value.object()->kind() == avm1::Object::Kind::Function)
            return true;
    }
    return false;
}

// The topmost active object under the point: later depths first, children before their parent.
ScriptClip *StageInput::pick(TimelineState &timeline, const QTransform &toStage, const QPointF &point)
{
    ScriptClip *parent = m_host.clipFor(timeline);
    for (auto it = timeline.displayList.rbegin(); it != timeline.displayList.rend(); ++it) {
        DisplayObject &object = it->second;
        // A hidden object takes its whole subtree out of the search, active children included.
        if (!object.timeline || !object.visible || !parent)
            continue;
        ScriptClip *clip = m_host.childClip(parent, object);
        const QTransform transform = toTransform(object.matrix) * toStage;
        // A button takes the pointer as a whole, so objects inside it are not picked on their own.
        if (!timeline.movie->buttons().count(object.characterId)) {
            if (ScriptClip *inner = pick(*object.timeline, transform, point))
                return inner;
        }
        // Reached only when no active child was hit. As hitsShape() looks into nested timelines, a
        // clip with onPress is still picked through an inactive shape inside it.
        if (isActive(clip) && hitsShape(clip, point))
            return clip;
    }
    return nullptr;
}

void StageInput::playButtonSound(const ButtonData &button, quint16 condition)
{
    // The order matters: changes[i] goes with button.sounds[i], so OverUpToOverDown plays
    // sounds[2]. Other conditions, such as dragging out, are silent.
    constexpr ButtonCondition changes[] = {OverUpToIdle, IdleToOverUp, OverUpToOverDown, OverDownToOverUp};
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        const ButtonSoundData &sound = button.sounds[i];
        if ((condition & changes[i]) && sound.soundId != 0)
            m_host.requestSound({SoundRequest::Kind::Start, SoundStart{sound.soundId, sound.info}});
    }
}

bool StageInput::isEnabled(ScriptClip *clip)
{
    // enabled set to undefined still counts as enabled.
    avm1::Machine &machine = m_host.machine();
    const avm1::Value enabled = machine.getMember(machine.clipObject(clip), QStringLiteral("enabled"));
    // toBoolean() makes false of undefined, hence the separate test.
    return enabled.isUndefined() || machine.toBoolean(enabled);
}

void StageInput::buttonEvent(ScriptClip *clip, quint16 condition, const QString &method, quint32 clipEvent)
{
    // A disabled clip stays under the mouse and keeps its pressed state, but hears nothing.
    if (!clip || !clip->object() || !isEnabled(clip))
        return;
    // The timeline's address is kept before any script runs, to check afterwards whether the clip
    // is still there.
    TimelineState *timeline = &clip->timeline();
    const auto &buttons = clip->movie().buttons();
    const auto button = buttons.find(clip->object()->characterId);
    if (button != buttons.end()) {
        playButtonSound(button->second, condition);
        // Button actions address the timeline the button sits in.
        for (const ButtonActionData &action : button->second.actions) {
            if (action.conditions & condition)
                m_host.run(action.code, clip->parentClip());
        }
    } else {
        m_host.runClipEvents(clip, clipEvent);
    }
    // Comes last, after sounds and actions or clip events. If one of those removed the clip, the
    // host no longer returns it for the timeline and the handler is not called.
    if (m_host.clipFor(*timeline) == clip)
        m_host.callHandler(clip, method);
}

void StageInput::mouseMove(const QPointF &stageTwips)
{
    // Compared before m_mouse is overwritten; afterwards the two would always be equal.
    const bool moved = stageTwips != m_mouse;
    m_mouse = stageTwips;
    m_pointerOnStage = true;
    // The dragged clip moves before the broadcasts, so onMouseMove handlers find it in its new
    // place.
    updateDrag();
    m_host.broadcastToClips(QStringLiteral("onMouseMove"), ClipMouseMove);
    m_host.broadcast(QStringLiteral("Mouse"), QStringLiteral("onMouseMove"));
    m_host.focus().mouseUsed(false);
    // A move to where the pointer is leaves the hover where the focus rolled it.
    if (moved)
        updateHover();
}

void StageInput::frameShown()
{
    // After setHovered() the hover belongs to the focus, and frames leave it alone until the
    // pointer takes it back through updateHover().
    if (m_pointerOnStage && m_hoverFromPointer)
        updateHover();
}

void StageInput::updateHover()
{
    // From here on the hover is the pointer's again, and later frames keep it up to date.
    m_hoverFromPointer = true;
    ScriptClip *under = nullptr;
    // While the host is halted there are no levels to search, so nothing is under the pointer.
    for (ScriptClip *level : m_host.halted() ? std::vector<ScriptClip *>() : m_host.levelsFromTop()) {
        if ((under = pick(level->timeline(), QTransform(), m_mouse)))
            break;
    }
    // A disabled clip keeps the hover it had, but the pointer reaching it finds nothing there.
    if (under && under != m_hover && !isEnabled(under))
        under = nullptr;
    // Handlers below may remove it: it is found again by its timeline.
    TimelineState *underTimeline = under ? &under->timeline() : nullptr;
    // The pressed clip itself is left to the next branch, which handles dragging out of it and
    // back.
    if (m_mouseDown && under && under != m_pressed && tracksAsMenu(under)) {
        // A press made elsewhere goes over to an object tracked as a menu, as the pointer reaches it.
        if (ScriptClip *left = m_pressed; left && m_hover == left) {
            m_hover = nullptr;
            setButtonState(left, ButtonOver);
            buttonEvent(left, OverDownToOutDown, QStringLiteral("onDragOut"), ClipDragOut);
        }
        // The onDragOut handler may have removed the clip just reached; then both press and hover
        // become null.
        ScriptClip *entered = m_host.clipFor(*underTimeline);
        // The press now belongs to the clip entered: it gets the release, and the clip pressed
        // first hears no onReleaseOutside.
        m_pressed = entered;
        m_hover = entered;
        if (entered) {
            setButtonState(entered, ButtonDown);
            buttonEvent(entered, OutDownToOverDown, QStringLiteral("onDragOver"), ClipDragOver);
        }
    } else if (m_pressed) {
        // While a clip is pressed no other is hovered. Press A and move onto B: A gets onDragOut
        // and B nothing; back on A, it gets onDragOver.
        const bool wasOver = m_hover == m_pressed;
        const bool isOver = under == m_pressed;
        m_hover = isOver ? m_pressed : nullptr;
        if (wasOver && !isOver) {
            // Dragged out, a pressed button shows its over state, not its up state, until it is
            // released.
            setButtonState(m_pressed, ButtonOver);
            buttonEvent(m_pressed, OverDownToOutDown, QStringLiteral("onDragOut"), ClipDragOut);
        } else if (!wasOver && isOver) {
            setButtonState(m_pressed, ButtonDown);
            buttonEvent(m_pressed, OutDownToOverDown, QStringLiteral("onDragOver"), ClipDragOver);
        }
    } else if (under != m_hover) {
        // The clip left hears onRollOut before the one entered hears onRollOver, and m_hover is
        // already null while that first handler runs.
        if (ScriptClip *left = m_hover) {
            m_hover = nullptr;
            setButtonState(left, ButtonUp);
            buttonEvent(left, OverUpToIdle, QStringLiteral("onRollOut"), ClipRollOut);
        }
        // The onRollOut handler may have removed the clip to be entered, so it is hovered only if
        // its timeline still leads to it.
        m_hover = under && m_host.clipFor(*underTimeline) == under ? under : nullptr;
        if (m_hover) {
            setButtonState(m_hover, ButtonOver);
            buttonEvent(m_hover, IdleToOverUp, QStringLiteral("onRollOver"), ClipRollOver);
        }
    }
}

void StageInput::mousePress()
{
    // Objects may have moved since the last mouse move. This runs before m_mouseDown is set, so
    // the new press is not taken for a drag onto a menu.
    updateHover();
    m_mouseDown = true;
    m_host.broadcastToClips(QStringLiteral("onMouseDown"), ClipMouseDown);
    m_host.broadcast(QStringLiteral("Mouse"), QStringLiteral("onMouseDown"));
    // The focus moving may roll the hover away; the press goes to what was under the pointer.
    TimelineState *target = hovered();
    FocusTracker &focus = m_host.focus();
    focus.clicked(fieldUnderMouse());
    focus.mouseUsed(true);
    // Handlers run by the broadcasts or the focus change may have removed the target, so the clip
    // is looked up by its timeline.
    if (ScriptClip *clip = target ? m_host.clipFor(*target) : nullptr) {
        m_pressed = clip;
        setButtonState(m_pressed, ButtonDown);
        buttonEvent(m_pressed, OverUpToOverDown, QStringLiteral("onPress"), ClipPress);
    }
}

void StageInput::mouseRelease()
{
    m_host.focus().mouseUsed(false);
    // Runs with m_mouseDown still set, so a last drag out, over or onto a menu clip is settled
    // before the release is given out.
    updateHover();
    m_mouseDown = false;
    m_host.broadcastToClips(QStringLiteral("onMouseUp"), ClipMouseUp);
    m_host.broadcast(QStringLiteral("Mouse"), QStringLiteral("onMouseUp"));
    if (ScriptClip *pressed = m_pressed) {
        // Cleared before the events, so handlers run with no press pending.
        m_pressed = nullptr;
        // Released over the clip, it goes back to the over state and hears onRelease; released
        // elsewhere, it goes to the up state and hears onReleaseOutside.
        if (m_hover == pressed) {
            setButtonState(pressed, ButtonOver);
            buttonEvent(pressed, OverDownToOverUp, QStringLiteral("onRelease"), ClipRelease);
        } else {
            setButtonState(pressed, ButtonUp);
            buttonEvent(pressed, OutDownToIdle, QStringLiteral("onReleaseOutside"), ClipReleaseOutside);
        }
    }
}

void StageInput::mouseLeave()
{
    // Stops frameShown() from picking at the last known position once the pointer is gone.
    m_pointerOnStage = false;
    // A pressed clip keeps its hover and its press here; mouseRelease() settles both later.
    if (ScriptClip *left = m_hover; left && !m_pressed) {
        m_hover = nullptr;
        setButtonState(left, ButtonUp);
        buttonEvent(left, OverUpToIdle, QStringLiteral("onRollOut"), ClipRollOut);
    }
}

void StageInput::keyPress(int keyCode, int ascii)
{
    // The key tables are written before any handler runs, so scripts asking for the last key or
    // the keys held see this one.
    m_keysDown.insert(keyCode);
    m_lastKey = keyCode;
    m_lastAscii = ascii;
    m_host.broadcastToClips(QString(), ClipKeyDown);
    callFocusKeyHandler(QStringLiteral("onKeyDown"));
    m_host.broadcast(QStringLiteral("Key"), QStringLiteral("onKeyDown"));
    // Button key conditions name the key by its character, or by Flash's codes below 32 for the
    // arrows and editing keys.
    static const QHash<int, int> specialKeys = {{37, 1},  {39, 2},  {36, 3},  {35, 4},  {45, 5},  {46, 6}, {8, 8},
                                                {13, 13}, {38, 14}, {40, 15}, {33, 16}, {34, 17}, {9, 18}, {27, 19}};
    // The left arrow, 37, becomes 1 and a typed "a" stays 97. A key with no entry and no printable
    // character gives 0, and button keys are skipped.
    const int buttonKey = specialKeys.value(keyCode, ascii >= 32 ? ascii : 0);
    bool taken = false;
    if (buttonKey != 0) {
        taken = runButtonKeys(buttonKey);
        // Clips get their key press event even when a button has taken the key.
        m_host.broadcastToClips(QString(), ClipKeyPress, buttonKey);
    }
    // A button's key action takes the key from the field in focus, from Tab and from the click Enter
    // and Space make on the focus shown.
    if (taken || m_host.halted())
        return;
    // The field is served before Tab moves the focus, so the key goes to the field that had the
    // focus when it was pressed.
    editFocusedField([&] { m_fields.type(keyCode, ascii); });
    FocusTracker &focus = m_host.focus();
    if (keyCode == tabKey)
        focus.cycle(m_keysDown.contains(shiftKey));
    else if ((keyCode == enterKey || ascii == ' ') && focus.highlight() == FocusTracker::Highlight::Shown)
        pressFocused();
}

void StageInput::editFocusedField(const std::function<void()> &edit)
{
    ScriptClip *field = m_host.focus().focus();
    // An object in focus that is not a text field takes no text.
    if (!m_fields.fieldOf(field))
        return;
    const QString before = m_fields.text(field);
    edit();
    // The text itself is compared, so a key that leaves it as it was calls no onChanged.
    if (m_fields.text(field) != before)
        m_host.callHandler(field, QStringLiteral("onChanged"));
}

void StageInput::typeText(const QString &text)
{
    editFocusedField([&] { m_fields.typeText(text); });
}

// Plays a whole click, press and release at once, on the object in focus. m_pressed stays
// untouched, so a mouse press under way is not disturbed.
void StageInput::pressFocused()
{
    ScriptClip *clip = m_host.focus().focus();
    if (!clip || clip->isTextField())
        return;
    TimelineState *timeline = &clip->timeline();
    setButtonState(clip, ButtonDown);
    buttonEvent(clip, OverUpToOverDown, QStringLiteral("onPress"), ClipPress);
    // The onPress handler may have removed the clip; the release is then dropped.
    clip = m_host.clipFor(*timeline);
    if (!clip)
        return;
    setButtonState(clip, ButtonOver);
    buttonEvent(clip, OverDownToOverUp, QStringLiteral("onRelease"), ClipRelease);
}

void StageInput::callFocusKeyHandler(const QString &method)
{
    ScriptClip *clip = m_host.focus().focus();
    // The version that counts is that of the clip's own movie: below 6 the handler is not called.
    if (clip && !clip->isTextField() && m_host.focus().highlight() != FocusTracker::Highlight::Inactive &&
        clip->movie().swfVersion() >= 6)
        m_host.callHandler(clip, method);
}

// The first visible button with an action for the key takes it, as Flash passes the key down the
// display list in depth order.
bool StageInput::runButtonKeys(int buttonKey)
{
    // Goes through depths upwards and into clips that are not buttons, stopping at the first
    // match. Hidden objects are passed over with all they contain.
    std::function<ScriptClip *(ScriptClip *)> find = [&](ScriptClip *parent) -> ScriptClip * {
        for (auto &[depth, object] : parent->timeline().displayList) {
            ScriptClip *clip = object.timeline && object.visible ? m_host.childClip(parent, object) : nullptr;
            if (!clip)
                continue;
            const auto button = clip->movie().buttons().find(object.characterId);
            if (button == clip->movie().buttons().end()) {
                if (ScriptClip *inner = find(clip))
                    return inner;
                continue;
            }
            for (const ButtonActionData &action : button->second.actions) {
                if (action.keyCode() == buttonKey)
                    return clip;
            }
        }
        return nullptr;
    };
    ScriptClip *clip = nullptr;
    for (ScriptClip *level : m_host.levelsFromTop()) {
        if ((clip = find(level)))
            break;
    }
    if (!clip)
        return false;
    // A button may have several actions for one key: they run in the order of its list, not just
    // the one that find() stopped at.
    for (const ButtonActionData &action : clip->movie().buttons().at(clip->object()->characterId).actions) {
        if (action.keyCode() == buttonKey && m_host.clipFor(clip->timeline()) == clip)
            m_host.run(action.code, clip->parentClip());
    }
    return true;
}

void StageInput::keyRelease(int keyCode, int ascii)
{
    // The key is taken out first, so it no longer counts as held when onKeyUp runs.
    m_keysDown.remove(keyCode);
    m_lastKey = keyCode;
    m_lastAscii = ascii;
    m_host.broadcastToClips(QString(), ClipKeyUp);
    callFocusKeyHandler(QStringLiteral("onKeyUp"));
    m_host.broadcast(QStringLiteral("Key"), QStringLiteral("onKeyUp"));
}

ScriptClip *StageInput::fieldUnderMouse() const
{
    ScriptClip *field = nullptr;
    for (ScriptClip *level : m_host.halted() ? std::vector<ScriptClip *>() : m_host.levelsFromTop()) {
        if ((field = m_fields.fieldAt(level->timeline(), QTransform(), m_mouse)))
            break;
    }
    return field;
}

// Gives the timeline, not the clip, so that a caller can hold on to it while scripts run and look
// the clip up afterwards.
TimelineState *StageInput::hovered() const { return m_hover ? &m_hover->timeline() : nullptr; }

// Sets the hover without firing events or changing button states; rollEvents() does that part.
void StageInput::setHovered(ScriptClip *clip)
{
    m_hover = clip && !clip->isTextField() ? clip : nullptr;
    m_hoverFromPointer = false;
}

void StageInput::rollEvents(TimelineState *from, TimelineState *to)
{
    if (ScriptClip *left = from ? m_host.clipFor(*from) : nullptr; left && !left->isTextField()) {
        setButtonState(left, ButtonUp);
        buttonEvent(left, OverUpToIdle, QStringLiteral("onRollOut"), ClipRollOut);
    }
    // Looked up only after onRollOut has run, since that handler may have removed the clip. A
    // timeline with no clip any more is passed over.
    if (ScriptClip *entered = to ? m_host.clipFor(*to) : nullptr; entered && !entered->isTextField()) {
        setButtonState(entered, ButtonOver);
        buttonEvent(entered, IdleToOverUp, QStringLiteral("onRollOver"), ClipRollOver);
    }
}

void StageInput::rollTo(ScriptClip *clip)
{
    // Taken before setHovered() replaces it. The new hover is in place by the time the roll
    // handlers run.
    TimelineState *from = hovered();
    setHovered(clip);
    rollEvents(from, clip ? &clip->timeline() : nullptr);
}

bool StageInput::wantsHandCursor() const
{
    if (!m_hover || m_host.halted())
        return false;
    const avm1::Value value =
        m_host.machine().getMember(m_host.machine().clipObject(m_hover), QStringLiteral("useHandCursor"));
    // The hand is the default: only a defined value that converts to false turns it off, and the
    // clip stays active all the same.
    return value.isUndefined() || m_host.machine().toBoolean(value);
}

} // namespace playback
