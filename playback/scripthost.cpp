#include "playback/scripthost.h"

#include "playback/clipactions.h"
#include "playback/movie.h"
#include "render/shapeconversion.h"

#include <QUrl>

#include <algorithm>
#include <cmath>

namespace playback {

namespace {

// Flash asks after about 15 seconds whether to stop a script; a frozen window for that long is worse
// than stopping a loop that would not end anyway.
constexpr quint64 stepsPerCall = 20'000'000;

const TimelineData emptyTimeline;

using render::toTransform;

} // namespace

ScriptHost::ScriptHost(const Movie &movie, StageState &stage, TimelineRunner &runner)
    : m_movie(movie), m_stage(stage), m_runner(runner), m_machine(*this),
      m_root(std::make_unique<ScriptClip>(*this, stage.root, nullptr, nullptr)), m_fields(movie, m_machine, *this)
{
    m_machine.setStepLimit(stepsPerCall);
    m_clips.insert(&stage.root, m_root.get());
    installBuiltins();
    m_runner.setScripts(this);
}

ScriptHost::~ScriptHost() { m_runner.setScripts(nullptr); }

avm1::Status ScriptHost::check(avm1::Status status)
{
    switch (status) {
    case avm1::Status::Completed:
    case avm1::Status::UncaughtException:
        break;
    case avm1::Status::MalformedCode:
    case avm1::Status::TooSlow:
    case avm1::Status::StackOverflow:
    case avm1::Status::OutOfMemory:
        if (!halted())
            m_halt = status;
        break;
    }
    return status;
}

void ScriptHost::run(const QByteArray &code, ScriptClip *target)
{
    if (halted() || !target)
        return;
    check(m_machine.run(code, m_movie.swfVersion(), target));
}

void ScriptHost::runScript(TimelineState &timeline, const QByteArray &code) { run(code, clipFor(timeline)); }

void ScriptHost::runInitActions(const QByteArray &code)
{
    if (m_initsRun.contains(&code))
        return;
    m_initsRun.insert(&code);
    run(code, m_root.get());
}

ScriptClip *ScriptHost::clipFor(TimelineState &timeline) const { return m_clips.value(&timeline); }

ScriptClip *ScriptHost::childClip(ScriptClip *parent, playback::DisplayObject &object)
{
    if (!object.timeline)
        return nullptr;
    if (ScriptClip *known = m_clips.value(object.timeline.get())) {
        known->setObject(&object);
        return known;
    }
    auto clip = std::make_unique<ScriptClip>(*this, *object.timeline, &object, parent);
    ScriptClip *made = clip.get();
    m_owned.push_back(std::move(clip));
    m_clips.insert(object.timeline.get(), made);
    return made;
}

ScriptClip *ScriptHost::asClip(avm1::Object *object) const
{
    if (!object || object->kind() != avm1::Object::Kind::Clip)
        return nullptr;
    return static_cast<ScriptClip *>(static_cast<avm1::ClipObject *>(object)->clip());
}

// Every sprite and button gets its handle when placed, so that its first frame's scripts and its
// load event find it.
void ScriptHost::placed(TimelineState &parent, playback::DisplayObject &object)
{
    if (m_movie.editTexts().count(object.characterId)) {
        // A text field's script side needs a handle; the empty timeline gives it one and draws nothing.
        object.timeline = std::make_unique<TimelineState>();
        object.timeline->data = &emptyTimeline;
        object.timeline->playing = false;
        if (ScriptClip *parentClip = clipFor(parent))
            m_fields.setUp(childClip(parentClip, object));
        return;
    }
    const auto button = m_movie.buttons().find(object.characterId);
    if (button == m_movie.buttons().end()) {
        if (ScriptClip *parentClip = clipFor(parent); parentClip && object.timeline)
            construct(childClip(parentClip, object));
        return;
    }
    object.timeline = std::make_unique<TimelineState>();
    object.timeline->data = &emptyTimeline;
    object.timeline->playing = false;
    m_buttonStates.insert(object.timeline.get(), 0);
    if (ScriptClip *parentClip = clipFor(parent))
        childClip(parentClip, object);
    TimelineState &timeline = *object.timeline;
    for (const ButtonRecordData &record : button->second.records) {
        if (!(record.states & ButtonUp))
            continue;
        playback::DisplayObject &child = timeline.displayList[record.depth];
        child.characterId = record.characterId;
        child.matrix = record.matrix;
        child.colorTransform = record.colorTransform;
    }
}

void ScriptHost::setButtonState(ScriptClip *clip, quint8 state)
{
    if (!clip || !clip->object())
        return;
    const auto button = m_movie.buttons().find(clip->object()->characterId);
    if (button == m_movie.buttons().end() || m_buttonStates.value(&clip->timeline()) == state)
        return;
    m_buttonStates.insert(&clip->timeline(), state);
    TimelineState &timeline = clip->timeline();
    std::vector<int> stale;
    for (const auto &[depth, child] : timeline.displayList)
        stale.push_back(depth);
    for (int depth : stale)
        m_runner.removeDepth(timeline, depth);
    for (const ButtonRecordData &record : button->second.records) {
        if (!(record.states & state))
            continue;
        playback::DisplayObject &child = timeline.displayList[record.depth];
        child.characterId = record.characterId;
        child.matrix = record.matrix;
        child.colorTransform = record.colorTransform;
    }
}

void ScriptHost::clipLoaded(TimelineState &timeline)
{
    ScriptClip *clip = clipFor(timeline);
    if (!clip)
        return;
    runClipEvents(clip, ClipLoad);
    callHandler(clip, QStringLiteral("onLoad"));
}

void ScriptHost::enteringFrame(TimelineState &timeline)
{
    ScriptClip *clip = clipFor(timeline);
    if (!clip)
        return;
    runClipEvents(clip, ClipEnterFrame);
    callHandler(clip, QStringLiteral("onEnterFrame"));
}

void ScriptHost::removing(playback::DisplayObject &object)
{
    if (object.timeline)
        forget(*object.timeline);
}

void ScriptHost::forget(TimelineState &timeline)
{
    for (auto &[depth, child] : timeline.displayList) {
        if (child.timeline)
            forget(*child.timeline);
    }
    ScriptClip *clip = m_clips.take(&timeline);
    m_buttonStates.remove(&timeline);
    m_fields.forget(timeline, clip);
    if (!clip)
        return;
    if (m_hover == clip)
        m_hover = nullptr;
    if (m_pressed == clip)
        m_pressed = nullptr;
    if (m_drag.clip == clip)
        m_drag = {};
    m_machine.clipRemoved(clip);
    std::erase_if(m_owned, [clip](const auto &owned) { return owned.get() == clip; });
}

void ScriptHost::runClipEvents(ScriptClip *clip, quint32 event, int keyCode)
{
    if (!clip->object() || !clip->object()->clipActions)
        return;
    // The handlers may remove the clip: hold the list.
    const ClipEventHandlers handlers = clip->object()->clipActions;
    TimelineState *timeline = &clip->timeline();
    for (const ClipEventHandler &handler : *handlers) {
        if (!(handler.events & event) || (event == ClipKeyPress && handler.keyCode != keyCode))
            continue;
        if (clipFor(*timeline) != clip)
            return;
        run(handler.code, clip);
    }
}

void ScriptHost::callHandler(ScriptClip *clip, const QString &method)
{
    if (halted())
        return;
    avm1::Object *object = m_machine.clipObject(clip);
    const avm1::Value function = m_machine.getMember(object, method);
    if (!function.object() || function.object()->kind() != avm1::Object::Kind::Function)
        return;
    check(m_machine.call(function, object, {}));
}

void ScriptHost::advanceClock(double milliseconds)
{
    m_clock = milliseconds;
    if (!halted())
        check(m_machine.tick(milliseconds));
    m_runner.runQueuedActions();
}

avm1::Clip *ScriptHost::level(int number) const { return number == 0 ? m_root.get() : nullptr; }

void ScriptHost::trace(const QString &text)
{
    if (m_onTrace)
        m_onTrace(text);
}

void ScriptHost::getUrl(const QString &url, const QString &target, avm1::UrlMethod, bool loadTarget, bool loadVariables)
{
    Q_UNUSED(target)
    if (loadTarget || loadVariables)
        return;
    const QUrl address(url, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    if (address.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && m_onUrl)
        m_onUrl(address.toString());
}

avm1::Object *ScriptHost::prototypeFor(avm1::Machine &, avm1::Clip *clip)
{
    auto *scriptClip = static_cast<ScriptClip *>(clip);
    if (scriptClip->object()) {
        if (m_movie.buttons().count(scriptClip->object()->characterId))
            return m_buttonPrototype;
        for (auto it = m_registered.constBegin(); it != m_registered.constEnd(); ++it) {
            const auto id = exportedCharacter(it.key());
            if (id && *id == scriptClip->object()->characterId) {
                const avm1::Value prototype = m_machine.getMember(it.value(), QStringLiteral("prototype"));
                if (prototype.object())
                    return prototype.object();
            }
        }
    }
    return m_clipPrototype;
}

bool ScriptHost::registerClass(const QString &symbol, avm1::Object *constructor)
{
    if (!exportedCharacter(symbol))
        return false;
    m_registered.insert(symbol, constructor);
    m_machine.keepAlive(constructor);
    return true;
}

std::optional<quint16> ScriptHost::exportedCharacter(const QString &name) const
{
    const auto found = m_movie.exports().find(name);
    if (found == m_movie.exports().end())
        return std::nullopt;
    return found->second;
}

// A sprite whose symbol has a registered class becomes an instance of it as it is placed.
void ScriptHost::construct(ScriptClip *clip)
{
    if (!clip || !clip->object() || m_registered.isEmpty())
        return;
    for (auto it = m_registered.constBegin(); it != m_registered.constEnd(); ++it) {
        if (exportedCharacter(it.key()) != clip->object()->characterId)
            continue;
        avm1::Object *self = m_machine.clipObject(clip);
        const avm1::Value prototype = m_machine.getMember(it.value(), QStringLiteral("prototype"));
        if (prototype.object())
            self->setPrototype(prototype.object());
        if (!halted())
            check(m_machine.call(it.value(), self, {}));
        return;
    }
}

ScriptClip *ScriptHost::attach(ScriptClip *parent, quint16 characterId, const QString &name, int depth)
{
    depth = std::clamp(depth, -scriptDepthOffset, 0xFFFF - scriptDepthOffset) + scriptDepthOffset;
    if (!parent || (characterId != 0 && !m_movie.sprites().count(characterId)))
        return nullptr;
    TimelineState &timeline = parent->timeline();
    playback::DisplayObject *object = nullptr;
    if (characterId == 0) {
        m_runner.removeDepth(timeline, depth);
        playback::DisplayObject empty;
        empty.name = name;
        empty.timeline = std::make_unique<TimelineState>();
        empty.timeline->data = &emptyTimeline;
        object = &timeline.displayList.insert_or_assign(depth, std::move(empty)).first->second;
    } else {
        object = m_runner.placeCharacter(timeline, characterId, depth, name);
    }
    return childClip(parent, *object);
}

void ScriptHost::cloneSprite(avm1::Clip *source, const QString &name, int depth)
{
    auto *clip = static_cast<ScriptClip *>(source);
    if (!clip || !clip->object() || !clip->parentClip())
        return;
    const playback::DisplayObject original = *clip->object();
    ScriptClip *copy = attach(clip->parentClip(), original.characterId, name, depth);
    if (!copy || !copy->object())
        return;
    copy->object()->matrix = original.matrix;
    copy->object()->colorTransform = original.colorTransform;
    copy->object()->clipActions = original.clipActions;
    copy->object()->visible = original.visible;
}

void ScriptHost::removeSprite(avm1::Clip *clip)
{
    auto *scriptClip = static_cast<ScriptClip *>(clip);
    if (!scriptClip || !scriptClip->parentClip())
        return;
    // Flash removes only what scripts placed, at depths from 0 up.
    const int depth = scriptClip->depth();
    if (depth >= scriptDepthOffset)
        m_runner.removeDepth(scriptClip->parentClip()->timeline(), depth);
}

void ScriptHost::swapDepths(ScriptClip *clip, int depth)
{
    depth += scriptDepthOffset;
    ScriptClip *parent = clip->parentClip();
    const int from = clip->depth();
    if (!parent || from < 0 || from == depth)
        return;
    auto &list = parent->timeline().displayList;
    auto mine = list.extract(from);
    auto theirs = list.extract(depth);
    mine.key() = depth;
    list.insert(std::move(mine));
    if (!theirs.empty()) {
        theirs.key() = from;
        list.insert(std::move(theirs));
    }
    // Node handles keep the objects where they were in memory: the handles stay valid.
}

void ScriptHost::callFrame(avm1::Clip *clip, const QString &frame)
{
    auto *scriptClip = static_cast<ScriptClip *>(clip);
    if (!scriptClip)
        return;
    const TimelineData &data = *scriptClip->timeline().data;
    bool isNumber = false;
    int number = frame.toInt(&isNumber);
    if (!isNumber) {
        const auto labelled = data.frameOfLabel(frame);
        if (!labelled)
            return;
        number = *labelled;
    }
    if (number < 1 || number > data.frameCount())
        return;
    for (const FrameAction &action : data.frames[number - 1].actions) {
        if (action.kind == FrameAction::Kind::Script)
            run(action.code, scriptClip);
    }
}

void ScriptHost::startDrag(avm1::Clip *clip, bool lockCenter, const double *constraint)
{
    auto *scriptClip = static_cast<ScriptClip *>(clip);
    if (!scriptClip || !scriptClip->object() || !scriptClip->parentClip())
        return;
    m_drag = {};
    m_drag.clip = scriptClip;
    const QPointF inParent = scriptClip->parentClip()->toStage().inverted().map(m_mouse);
    const QPointF origin(scriptClip->object()->matrix.translateX, scriptClip->object()->matrix.translateY);
    m_drag.grab = lockCenter ? QPointF() : origin - inParent;
    if (constraint) {
        const QRectF area(QPointF(constraint[0] * 20, constraint[1] * 20),
                          QPointF(constraint[2] * 20, constraint[3] * 20));
        m_drag.constraint = area.normalized();
    }
    updateDrag();
}

void ScriptHost::updateDrag()
{
    if (!m_drag.clip || !m_drag.clip->object())
        return;
    QPointF target = m_drag.clip->parentClip()->toStage().inverted().map(m_mouse) + m_drag.grab;
    if (m_drag.constraint) {
        target.setX(std::clamp(target.x(), m_drag.constraint->left(), m_drag.constraint->right()));
        target.setY(std::clamp(target.y(), m_drag.constraint->top(), m_drag.constraint->bottom()));
    }
    m_drag.clip->object()->matrix.translateX = qint32(std::round(target.x()));
    m_drag.clip->object()->matrix.translateY = qint32(std::round(target.y()));
}

bool ScriptHost::hitsShape(ScriptClip *clip, const QPointF &stageTwips) const
{
    const QPointF local = clip->toStage().inverted().map(stageTwips);
    if (clip->object()) {
        const auto button = m_movie.buttons().find(clip->object()->characterId);
        if (button != m_movie.buttons().end()) {
            for (const ButtonRecordData &record : button->second.records) {
                if (!(record.states & ButtonHit))
                    continue;
                const QPainterPath path =
                    m_movie.characters().clipPath(record.characterId, toTransform(record.matrix), 0);
                if (path.contains(local))
                    return true;
            }
            return false;
        }
    }
    std::function<bool(const TimelineState &, const QPointF &)> hits = [&](const TimelineState &timeline,
                                                                           const QPointF &point) {
        for (const auto &[depth, object] : timeline.displayList) {
            if (!object.visible)
                continue;
            const QPointF inner = toTransform(object.matrix).inverted().map(point);
            if (object.timeline) {
                if (hits(*object.timeline, inner))
                    return true;
            } else if (m_movie.characters()
                           .deviceBounds(object.characterId, QTransform(), object.ratio)
                           .contains(inner) &&
                       m_movie.characters().clipPath(object.characterId, QTransform(), object.ratio).contains(inner)) {
                return true;
            }
        }
        return false;
    };
    return hits(clip->timeline(), local);
}

bool ScriptHost::isActive(ScriptClip *clip)
{
    if (!clip->object())
        return false;
    if (m_movie.buttons().count(clip->object()->characterId))
        return true;
    if (clip->object()->clipActions) {
        for (const ClipEventHandler &handler : *clip->object()->clipActions) {
            if (handler.events & (ClipPress | ClipRelease | ClipReleaseOutside | ClipRollOver | ClipRollOut |
                                  ClipDragOver | ClipDragOut))
                return true;
        }
    }
    avm1::Object *object = m_machine.clipObject(clip);
    static const QString handlers[] = {QStringLiteral("onPress"), QStringLiteral("onRelease"),
                                       QStringLiteral("onRollOver"), QStringLiteral("onRollOut"),
                                       QStringLiteral("onReleaseOutside")};
    for (const QString &name : handlers) {
        const avm1::Value value = m_machine.getMember(object, name);
        if (value.object() && value.object()->kind() == avm1::Object::Kind::Function)
            return true;
    }
    return false;
}

// The topmost active object under the point: later depths first, children before their parent.
ScriptClip *ScriptHost::pick(TimelineState &timeline, const QTransform &toStage, const QPointF &point)
{
    ScriptClip *parent = clipFor(timeline);
    for (auto it = timeline.displayList.rbegin(); it != timeline.displayList.rend(); ++it) {
        playback::DisplayObject &object = it->second;
        if (!object.timeline || !object.visible || !parent)
            continue;
        ScriptClip *clip = childClip(parent, object);
        const QTransform transform = toTransform(object.matrix) * toStage;
        if (!m_movie.buttons().count(object.characterId)) {
            if (ScriptClip *inner = pick(*object.timeline, transform, point))
                return inner;
        }
        if (isActive(clip) && hitsShape(clip, point))
            return clip;
    }
    return nullptr;
}

void ScriptHost::playButtonSound(const ButtonData &button, quint16 condition)
{
    constexpr ButtonCondition changes[] = {OverUpToIdle, IdleToOverUp, OverUpToOverDown, OverDownToOverUp};
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        const ButtonSoundData &sound = button.sounds[i];
        if ((condition & changes[i]) && sound.soundId != 0)
            requestSound({SoundRequest::Kind::Start, SoundStart{sound.soundId, sound.info}});
    }
}

void ScriptHost::buttonEvent(ScriptClip *clip, quint16 condition, const QString &method, quint32 clipEvent)
{
    if (!clip || !clip->object())
        return;
    TimelineState *timeline = &clip->timeline();
    const auto button = m_movie.buttons().find(clip->object()->characterId);
    if (button != m_movie.buttons().end()) {
        playButtonSound(button->second, condition);
        // Button actions address the timeline the button sits in.
        for (const ButtonActionData &action : button->second.actions) {
            if (action.conditions & condition)
                run(action.code, clip->parentClip());
        }
    } else {
        runClipEvents(clip, clipEvent);
    }
    if (clipFor(*timeline) == clip)
        callHandler(clip, method);
}

void ScriptHost::mouseMove(const QPointF &stageTwips)
{
    m_mouse = stageTwips;
    updateDrag();
    broadcastToClips(QStringLiteral("onMouseMove"), ClipMouseMove);
    broadcast(QStringLiteral("Mouse"), QStringLiteral("onMouseMove"));
    ScriptClip *under = halted() ? nullptr : pick(m_stage.root, QTransform(), m_mouse);
    // Handlers below may remove it: it is found again by its timeline.
    TimelineState *underTimeline = under ? &under->timeline() : nullptr;
    if (m_pressed) {
        const bool wasOver = m_hover == m_pressed;
        const bool isOver = under == m_pressed;
        m_hover = isOver ? m_pressed : nullptr;
        if (wasOver && !isOver) {
            setButtonState(m_pressed, ButtonOver);
            buttonEvent(m_pressed, OverDownToOutDown, QStringLiteral("onDragOut"), ClipDragOut);
        } else if (!wasOver && isOver) {
            setButtonState(m_pressed, ButtonDown);
            buttonEvent(m_pressed, OutDownToOverDown, QStringLiteral("onDragOver"), ClipDragOver);
        }
    } else if (under != m_hover) {
        if (ScriptClip *left = m_hover) {
            m_hover = nullptr;
            setButtonState(left, ButtonUp);
            buttonEvent(left, OverUpToIdle, QStringLiteral("onRollOut"), ClipRollOut);
        }
        m_hover = under && clipFor(*underTimeline) == under ? under : nullptr;
        if (m_hover) {
            setButtonState(m_hover, ButtonOver);
            buttonEvent(m_hover, IdleToOverUp, QStringLiteral("onRollOver"), ClipRollOver);
        }
    }
    finishInput();
}

void ScriptHost::mousePress()
{
    m_fields.setFocus(halted() ? nullptr : m_fields.fieldAt(m_stage.root, QTransform(), m_mouse));
    broadcastToClips(QStringLiteral("onMouseDown"), ClipMouseDown);
    broadcast(QStringLiteral("Mouse"), QStringLiteral("onMouseDown"));
    if (m_hover && clipFor(m_hover->timeline()) == m_hover) {
        m_pressed = m_hover;
        setButtonState(m_pressed, ButtonDown);
        buttonEvent(m_pressed, OverUpToOverDown, QStringLiteral("onPress"), ClipPress);
    }
    finishInput();
}

void ScriptHost::mouseRelease()
{
    broadcastToClips(QStringLiteral("onMouseUp"), ClipMouseUp);
    broadcast(QStringLiteral("Mouse"), QStringLiteral("onMouseUp"));
    if (ScriptClip *pressed = m_pressed) {
        m_pressed = nullptr;
        if (m_hover == pressed) {
            setButtonState(pressed, ButtonOver);
            buttonEvent(pressed, OverDownToOverUp, QStringLiteral("onRelease"), ClipRelease);
        } else {
            setButtonState(pressed, ButtonUp);
            buttonEvent(pressed, OutDownToIdle, QStringLiteral("onReleaseOutside"), ClipReleaseOutside);
        }
    }
    finishInput();
}

void ScriptHost::mouseLeave()
{
    if (ScriptClip *left = m_hover; left && !m_pressed) {
        m_hover = nullptr;
        setButtonState(left, ButtonUp);
        buttonEvent(left, OverUpToIdle, QStringLiteral("onRollOut"), ClipRollOut);
    }
    finishInput();
}

void ScriptHost::keyPress(int keyCode, int ascii)
{
    m_keysDown.insert(keyCode);
    m_lastKey = keyCode;
    m_lastAscii = ascii;
    m_fields.type(keyCode, ascii);
    broadcastToClips(QStringLiteral("onKeyDown"), ClipKeyDown);
    broadcast(QStringLiteral("Key"), QStringLiteral("onKeyDown"));
    // Button key conditions name the key by its character, or by Flash's codes below 32 for the
    // arrows and editing keys.
    static const QHash<int, int> specialKeys = {{37, 1},  {39, 2},  {36, 3},  {35, 4},  {45, 5},  {46, 6}, {8, 8},
                                                {13, 13}, {38, 14}, {40, 15}, {33, 16}, {34, 17}, {9, 18}, {27, 19}};
    const int buttonKey = specialKeys.value(keyCode, ascii >= 32 ? ascii : 0);
    if (buttonKey != 0) {
        std::vector<TimelineState *> buttons;
        for (auto it = m_clips.constBegin(); it != m_clips.constEnd(); ++it) {
            if (it.value()->object() && m_movie.buttons().count(it.value()->object()->characterId))
                buttons.push_back(it.key());
        }
        for (TimelineState *timeline : buttons) {
            ScriptClip *clip = clipFor(*timeline);
            if (!clip)
                continue;
            for (const ButtonActionData &action : m_movie.buttons().at(clip->object()->characterId).actions) {
                if (action.keyCode() == buttonKey)
                    run(action.code, clip->parentClip());
            }
        }
        broadcastToClips(QString(), ClipKeyPress, buttonKey);
    }
    finishInput();
}

void ScriptHost::keyRelease(int keyCode, int ascii)
{
    m_keysDown.remove(keyCode);
    m_lastKey = keyCode;
    m_lastAscii = ascii;
    broadcastToClips(QStringLiteral("onKeyUp"), ClipKeyUp);
    broadcast(QStringLiteral("Key"), QStringLiteral("onKeyUp"));
    finishInput();
}

bool ScriptHost::wantsHandCursor() const
{
    if (!m_hover || halted())
        return false;
    const avm1::Value value = const_cast<avm1::Machine &>(m_machine).getMember(
        const_cast<avm1::Machine &>(m_machine).clipObject(m_hover), QStringLiteral("useHandCursor"));
    return value.isUndefined() || const_cast<avm1::Machine &>(m_machine).toBoolean(value);
}

void ScriptHost::finishInput()
{
    m_runner.runQueuedActions();
    updateTextFields();
}

void ScriptHost::broadcastToClips(const QString &method, quint32 event, int keyCode)
{
    std::vector<TimelineState *> timelines;
    for (auto it = m_clips.constBegin(); it != m_clips.constEnd(); ++it)
        timelines.push_back(it.key());
    for (TimelineState *timeline : timelines) {
        ScriptClip *clip = clipFor(*timeline);
        if (!clip)
            continue;
        runClipEvents(clip, event, keyCode);
        if (!method.isEmpty() && clipFor(*timeline) == clip)
            callHandler(clip, method);
    }
}

void ScriptHost::listen(const QString &broadcaster, avm1::Object *listener, bool add)
{
    avm1::Object *owner = m_machine.getMember(m_machine.global(), broadcaster).object();
    if (!owner || !listener)
        return;
    avm1::Object *held = m_machine.getMember(owner, QStringLiteral("_listeners")).object();
    if (!held || held->kind() != avm1::Object::Kind::Array)
        return;
    auto *list = static_cast<avm1::ArrayObject *>(held);
    std::vector<avm1::Value> &items = list->dense();
    const auto found = std::find_if(items.begin(), items.end(),
                                    [listener](const avm1::Value &item) { return item.object() == listener; });
    if (add && found == items.end())
        list->push(listener);
    else if (!add && found != items.end())
        list->assign([&] {
            std::vector<avm1::Value> rest = items;
            rest.erase(rest.begin() + (found - items.begin()));
            return rest;
        }());
}

void ScriptHost::broadcast(const QString &broadcaster, const QString &method)
{
    if (halted())
        return;
    avm1::Object *owner = m_machine.getMember(m_machine.global(), broadcaster).object();
    if (!owner)
        return;
    auto *list = m_machine.getMember(owner, QStringLiteral("_listeners")).object();
    if (!list || list->kind() != avm1::Object::Kind::Array)
        return;
    const std::vector<avm1::Value> listeners = static_cast<avm1::ArrayObject *>(list)->dense();
    for (const avm1::Value &listener : listeners) {
        if (listener.object() && !halted())
            check(m_machine.callMethod(listener.object(), method, {}));
    }
}

} // namespace playback
