/*
 * Moves the keyboard focus between clips, tells scripts about it and decides whether its rectangle
 * shows. The focused clip itself is held by the host's text fields; the state kept here is the
 * highlight, the tab indices and a queue of roll-overs. Moves made here end in moveFocus.
 * setFocus, which clicks and removals use too, queues its roll-over for runPendingRollOver, while
 * Tab and a lost window roll at once. The indices and the queue hold bare timeline pointers, which
 * forget clears.
 */
#include "playback/focustracker.h"

#include "avm1/machine.h"
#include "playback/buttondata.h"
#include "playback/edittext.h"
#include "playback/movie.h"
#include "playback/scripthost.h"
#include "render/shapeconversion.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace playback {

namespace {

// No clip becomes null, not undefined, in what the focus handlers receive.
avm1::Value objectOf(avm1::Machine &machine, ScriptClip *clip)
{
    return clip ? avm1::Value(machine.clipObject(clip)) : avm1::Value::null();
}

} // namespace

FocusTracker::FocusTracker(ScriptHost &host) : m_host(host) {}

ScriptClip *FocusTracker::focus() const { return m_host.textFields().focus(); }

void FocusTracker::setFocus(ScriptClip *to)
{
    // The hovered timeline is read before setHovered replaces it. The pair is queued before
    // moveFocus because a handler run there may call setFocus again, and its roll-over must come
    // after this one.
    TimelineState *from = m_host.input().hovered();
    m_host.input().setHovered(to);
    m_pendingRolls.emplace_back(from, to ? &to->timeline() : nullptr);
    moveFocus(to);
}

void FocusTracker::windowLost()
{
    m_host.input().rollTo(nullptr);
    moveFocus(nullptr);
}

void FocusTracker::dropWithin(ScriptClip *clip)
{
    // Walks from the focus up through its parents, so it matches when `clip` is the focus or holds
    // it at any depth.
    for (ScriptClip *inside = focus(); inside; inside = inside->parentClip()) {
        if (inside == clip) {
            setFocus(nullptr);
            // The walk ends here because the handlers setFocus ran may have changed the clips
            // above.
            return;
        }
    }
}

void FocusTracker::runPendingRollOver()
{
    // Each roll-over may queue more, from a listener's setFocus.
    while (!m_pendingRolls.empty()) {
        // The pair is copied and taken off the queue first: rollEvents can append to the vector,
        // which may move its elements.
        const auto [from, to] = m_pendingRolls.front();
        m_pendingRolls.erase(m_pendingRolls.begin());
        m_host.input().rollEvents(from, to);
    }
}

void FocusTracker::cycle(bool reverse)
{
    std::vector<ScriptClip *> order = tabOrder();
    if (order.empty())
        return;
    if (reverse)
        std::reverse(order.begin(), order.end());
    // The first object is the choice when nothing has the focus, when the focus is not in the
    // order, or when it is the last one. With A, B, C, Tab goes from C to A; reversed to C, B, A,
    // it goes from A to C.
    auto next = order.begin();
    if (ScriptClip *current = focus()) {
        const auto found = std::find(order.begin(), order.end(), current);
        if (found != order.end() && found + 1 != order.end())
            next = found + 1;
    }
    ScriptClip *to = *next;
    // Rolling over can run handlers that remove the clip, so it is looked up again by its
    // timeline, and the focus stays put if none is found.
    TimelineState *timeline = &to->timeline();
    m_host.input().rollTo(to);
    if (ScriptClip *still = m_host.clipFor(*timeline))
        moveFocus(still);
}

void FocusTracker::clicked(ScriptClip *field)
{
    ScriptClip *current = focus();
    const EditTextData *focused = m_host.textFields().fieldOf(current);
    // A click on the field already focused does nothing. A click elsewhere, with `field` null,
    // clears the focus only when a selectable text field has it; a focused button keeps it.
    if (field != current && (field || (focused && !focused->field.noSelect)))
        setFocus(field);
}

// The old object hears it lost the focus, the new one that it got it, then Selection's listeners.
void FocusTracker::moveFocus(ScriptClip *to)
{
    ScriptClip *from = focus();
    if (from != to) {
        // The new focus is in place before any handler runs, so a script that asks for it there
        // gets the new one.
        m_host.textFields().setFocus(to);
        updateHighlight();
        // Both objects are fetched before the first handler, which may remove either clip. After
        // this `from` and `to` are only tested for null.
        const avm1::Value before = objectOf(m_host.machine(), from);
        const avm1::Value after = objectOf(m_host.machine(), to);
        if (from)
            m_host.callMethod(before.object(), QStringLiteral("onKillFocus"), after);
        if (to)
            m_host.callMethod(after.object(), QStringLiteral("onSetFocus"), before);
        const avm1::Value arguments[] = {before, after};
        m_host.broadcast(QStringLiteral("Selection"), QStringLiteral("onSetFocus"), arguments);
    } else {
        // Focusing the same clip again calls no handler, but it can bring back a rectangle that
        // mouseUsed had hidden.
        updateHighlight();
    }
}

void FocusTracker::mouseUsed(bool leftPress)
{
    constexpr int lastVersionHidingOnAnyUse = 8;
    // Only the highlight goes; the clip keeps the focus.
    if (leftPress || m_host.movie().swfVersion() <= lastVersionHidingOnAnyUse)
        m_highlight = Highlight::Inactive;
}

// Runs only from moveFocus, so a clip that turns empty or changes its focusRect later keeps its
// state until the next call.
void FocusTracker::updateHighlight()
{
    ScriptClip *clip = focus();
    if (!clip)
        m_highlight = Highlight::Inactive;
    else if (!mayHighlight(clip) || bounds(clip).isEmpty())
        m_highlight = Highlight::Hidden;
    else
        m_highlight = Highlight::Shown;
}

bool FocusTracker::mayHighlight(ScriptClip *clip)
{
    if (clip->isTextField())
        return false;
    // From SWF 6 on, a clip's own setting overrides the root's; otherwise the root's decides, and
    // an unset one means yes.
    if (m_host.movie().swfVersion() >= 6) {
        if (const std::optional<bool> own = clip->focusRect())
            return *own;
    }
    return m_host.root()->focusRect().value_or(true);
}

// The bounds are measured at each call, so the rectangle follows a clip that moves.
std::optional<QRectF> FocusTracker::highlightBounds() const
{
    ScriptClip *clip = focus();
    if (m_highlight != Highlight::Shown || !clip)
        return std::nullopt;
    return bounds(clip);
}

QRectF FocusTracker::bounds(const ScriptClip *clip) const
{
    const Movie &movie = m_host.movie();
    // A button's bounds are the union of its hit-state records, whatever it currently displays.
    // One without such records has empty bounds, so its focus is hidden and it sorts last in the
    // automatic tab order.
    if (clip->object()) {
        const auto button = movie.buttons().find(clip->object()->characterId);
        if (button != movie.buttons().end()) {
            QRectF hit;
            for (const ButtonRecordData &record : button->second.records) {
                if (record.states & ButtonHit)
                    hit |= movie.characters().deviceBounds(record.characterId, render::toTransform(record.matrix), 0);
            }
            return clip->toStage().mapRect(hit);
        }
    }
    return clip->toStage().mapRect(clip->localBounds());
}

std::vector<ScriptClip *> FocusTracker::tabOrder()
{
    std::vector<ScriptClip *> order;
    fillTabOrder(m_host.root(), order);
    // A single index anywhere switches the whole order to indices.
    const bool custom = std::any_of(order.begin(), order.end(),
                                    [this](ScriptClip *clip) { return tabIndex(clip->timeline()).has_value(); });
    if (custom) {
        // Objects without an index drop out; equal indices keep the display order.
        std::erase_if(order, [this](ScriptClip *clip) { return !tabIndex(clip->timeline()); });
        std::stable_sort(order.begin(), order.end(), [this](ScriptClip *a, ScriptClip *b) {
            return *tabIndex(a->timeline()) < *tabIndex(b->timeline());
        });
        return order;
    }
    // Flash orders by the top-left corner along lines of slope 1/6, and keeps only the first of the
    // objects one line meets at once.
    const auto key = [this](ScriptClip *clip) {
        const QRectF box = bounds(clip);
        // Objects with empty bounds sort last. They share one key, so the removal of duplicates
        // below leaves just the first of them.
        if (box.isEmpty())
            return std::numeric_limits<qint64>::max();
        // A box at top 100, left 30 and one at top 95, left 60 both give 630, so only the earlier
        // in display order stays.
        return qint64(std::floor(box.top())) * 6 + qint64(std::floor(box.left()));
    };
    std::vector<std::pair<qint64, ScriptClip *>> keyed;
    for (ScriptClip *clip : order)
        keyed.emplace_back(key(clip), clip);
    // std::unique drops only neighbours, so equal keys must be brought together first; the stable
    // sort keeps display order among them, which decides the one that stays.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    keyed.erase(
        std::unique(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first == b.first; }),
        keyed.end());
    order.clear();
    for (const auto &[k, clip] : keyed)
        order.push_back(clip);
    return order;
}

void FocusTracker::fillTabOrder(ScriptClip *container, std::vector<ScriptClip *> &order)
{
    avm1::Machine &machine = m_host.machine();
    const avm1::Value tabChildren = machine.getMember(machine.clipObject(container), QStringLiteral("tabChildren"));
    // An undefined tabChildren counts as true. A false one shuts out what is inside the container,
    // not the container, which the caller has already handled.
    if (!tabChildren.isUndefined() && !machine.toBoolean(tabChildren))
        return;
    for (auto &[depth, object] : container->timeline().displayList) {
        // An invisible object is skipped with everything inside it.
        if (!object.visible || !object.timeline)
            continue;
        ScriptClip *child = m_host.childClip(container, object);
        if (!child)
            continue;
        // A clip goes in before its children, and siblings by ascending depth; ties in tabOrder
        // rely on this order.
        if (isTabbable(child))
            order.push_back(child);
        // Text fields and buttons are not searched for objects inside them.
        if (!child->isTextField() && !m_host.movie().buttons().count(object.characterId))
            fillTabOrder(child, order);
    }
}

bool FocusTracker::isTabbable(ScriptClip *clip)
{
    avm1::Machine &machine = m_host.machine();
    avm1::Object *object = machine.clipObject(clip);
    const avm1::Value enabled = machine.getMember(object, QStringLiteral("tabEnabled"));
    if (const EditTextData *field = m_host.textFields().fieldOf(clip)) {
        // A read-only field stays out even with tabEnabled set to true.
        if (field->field.readOnly)
            return false;
        return enabled.isUndefined() || machine.toBoolean(enabled);
    }
    // For other objects a defined tabEnabled settles it either way. Without one, a tab index alone
    // is enough to make a plain clip a tab stop.
    if (!enabled.isUndefined())
        return machine.toBoolean(enabled);
    return m_host.movie().buttons().count(clip->object()->characterId) || tabIndex(clip->timeline()) ||
           actsAsButton(clip);
}

bool FocusTracker::actsAsButton(ScriptClip *clip)
{
    avm1::Machine &machine = m_host.machine();
    avm1::Object *object = machine.clipObject(clip);
    // Even a handler set to undefined.
    const std::span<const QString> names = buttonHandlers();
    return std::any_of(names.begin(), names.end(),
                       [&](const QString &name) { return machine.hasProperty(object, name); });
}

bool FocusTracker::mayTakeFocus(ScriptClip *clip)
{
    if (clip == m_host.root())
        return false;
    if (clip->isTextField() || m_host.movie().buttons().count(clip->object()->characterId))
        return true;
    avm1::Machine &machine = m_host.machine();
    // A missing focusEnabled reads as false. A tab index does not count here, though isTabbable
    // accepts one.
    return machine.toBoolean(machine.getMember(machine.clipObject(clip), QStringLiteral("focusEnabled"))) ||
           actsAsButton(clip);
}

std::optional<qint32> FocusTracker::tabIndex(TimelineState &timeline) const
{
    const auto found = m_tabIndices.constFind(&timeline);
    if (found == m_tabIndices.constEnd())
        return std::nullopt;
    return *found;
}

void FocusTracker::setTabIndex(TimelineState &timeline, std::optional<qint32> index)
{
    // Storing -1 as no entry keeps it from switching tabOrder to ordering by index.
    if (index && *index != -1)
        m_tabIndices.insert(&timeline, *index);
    else
        m_tabIndices.remove(&timeline);
}

void FocusTracker::defineTabIndex(avm1::Object *holder, TabIndexStyle style)
{
    const QString name = QStringLiteral("tabIndex");
    // True for buttons too: only text fields wrap and read unsigned.
    const bool clip = style != TabIndexStyle::Field;
    holder->define(name, avm1::Value(), style == TabIndexStyle::Clip ? avm1::PropertyFlag::DontEnum : 0);
    avm1::Property *property = holder->properties().find(name, true);
    // The getter and setter hold a bare pointer to this tracker, so it must outlive their use by
    // the machine.
    FocusTracker *tracker = this;
    property->getter =
        m_host.machine().newFunction([tracker, clip](avm1::Machine &, avm1::Object *self, avm1::Arguments) {
            // The owner comes from the object the property is used on, since one accessor on the
            // prototype serves many clips. An object that is no clip reads undefined, and setting
            // it does nothing.
            ScriptClip *owner = ScriptHost::asClip(self);
            const std::optional<qint32> index = owner ? tracker->tabIndex(owner->timeline()) : std::nullopt;
            if (!index)
                return avm1::Value();
            // A stored -2 reads as -2 on a clip and as 4294967294 on a text field.
            return avm1::Value(clip ? double(*index) : double(quint32(*index)));
        });
    property->setter = m_host.machine().newFunction(
        [tracker, clip](avm1::Machine &machine, avm1::Object *self, avm1::Arguments arguments) {
            ScriptClip *owner = ScriptHost::asClip(self);
            const avm1::Value value = arguments.empty() ? avm1::Value() : arguments[0];
            if (!owner)
                return avm1::Value();
            if (value.isUndefined()) {
                tracker->setTabIndex(owner->timeline(), std::nullopt);
                return avm1::Value();
            }
            const double number = machine.toNumber(value);
            constexpr double limit = 2147483648.0;
            // Tested before the cast, as converting a double that does not fit is undefined in
            // C++. The lower bound is one further out because the cast truncates: -2147483648.5
            // still fits.
            const bool outOfRange = std::isnan(number) || number >= limit || number <= -limit - 1;
            // Setting 3000000000 stores -2147483648 on a clip. A text field stores -1294967296,
            // which its getter reads back as 3000000000.
            const qint32 index =
                clip ? (outOfRange ? std::numeric_limits<qint32>::min() : qint32(number)) : machine.toInt32(value);
            tracker->setTabIndex(owner->timeline(), index);
            return avm1::Value();
        });
}

void FocusTracker::forget(TimelineState &timeline, const ScriptClip *clip)
{
    m_tabIndices.remove(&timeline);
    // The entries are blanked, not erased, so the timeline at the other end of a move still gets
    // its roll event.
    for (auto &[from, to] : m_pendingRolls) {
        if (from == &timeline)
            from = nullptr;
        if (to == &timeline)
            to = nullptr;
    }
    // Only the highlight is reset here; the focus itself is not moved and no handler is called.
    if (clip && clip == focus())
        m_highlight = Highlight::Inactive;
}

} // namespace playback
