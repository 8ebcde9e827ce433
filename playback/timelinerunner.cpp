#include "playback/timelinerunner.h"

#include "playback/movie.h"

#include "playback/scriptclip.h"

#include <algorithm>

namespace playback {

namespace {

// Flash gives up on a frame's scripts after a while; a goto loop between two frames must not hang us.
constexpr int maxActionListsPerFrame = 10000;

void applyFields(DisplayObject &object, const Placement &placement)
{
    if (placement.matrix && !object.movedByScript)
        object.matrix = *placement.matrix;
    if (placement.colorTransform)
        object.colorTransform = *placement.colorTransform;
    if (placement.ratio) {
        object.ratio = *placement.ratio;
        object.hasRatio = true;
    }
    if (placement.clipDepth)
        object.clipDepth = *placement.clipDepth;
    if (placement.name)
        object.name = *placement.name;
    if (placement.visible)
        object.visible = *placement.visible;
    if (placement.filters)
        object.filters = *placement.filters;
    if (placement.blendMode)
        object.blendMode = *placement.blendMode;
    if (placement.clipActions)
        object.clipActions = placement.clipActions;
}

// The instance stays, and so does its name, the one Flash gave it if it had none.
void resetFields(DisplayObject &object)
{
    if (!object.movedByScript)
        object.matrix = {};
    object.colorTransform = {};
    object.ratio = 0;
    object.hasRatio = false;
    object.clipDepth = 0;
    object.visible = true;
    object.filters = {};
    object.blendMode = swf::BlendMode::Normal;
}

// The net effect of a run of frames on one depth, as a goto applies it.
struct GotoPlacement
{
    Placement placement;
    int frame = 0;
    int order = 0;
    bool placesNew = false; // a PlaceObject without the move flag started this run
};

void mergeInto(Placement &target, const Placement &later)
{
    if (later.characterId)
        target.characterId = later.characterId;
    if (later.matrix)
        target.matrix = later.matrix;
    if (later.colorTransform)
        target.colorTransform = later.colorTransform;
    if (later.ratio)
        target.ratio = later.ratio;
    if (later.clipDepth)
        target.clipDepth = later.clipDepth;
    if (later.name)
        target.name = later.name;
    if (later.visible)
        target.visible = later.visible;
    if (later.filters)
        target.filters = later.filters;
    if (later.blendMode)
        target.blendMode = later.blendMode;
    if (later.clipActions)
        target.clipActions = later.clipActions;
}

} // namespace

void TimelineRunner::advance(StageState &stage)
{
    ++stage.tick;
    // Flash keeps its clips in the order they were made and plays the newest first, the root last;
    // a clip made during the frame has played its first frame as it was placed.
    std::vector<TimelineState *> order;
    collectTimelines(stage.root, order);
    for (auto &[number, level] : stage.levels)
        collectTimelines(level, order);
    std::stable_sort(order.begin(), order.end(), [](auto *a, auto *b) { return a->serial > b->serial; });
    if (!order.empty())
        m_serial = std::max(m_serial, order.front()->serial);
    m_unplayed.clear();
    m_unplayed.insert(order.begin(), order.end());
    for (TimelineState *timeline : order) {
        if (m_unplayed.erase(timeline))
            runFrame(*timeline);
    }
    runActions();
}

void TimelineRunner::collectTimelines(TimelineState &timeline, std::vector<TimelineState *> &into)
{
    into.push_back(&timeline);
    for (auto &[depth, child] : timeline.displayList) {
        if (child.timeline && !isUnloadingDepth(depth))
            collectTimelines(*child.timeline, into);
    }
}

void TimelineRunner::runFrame(TimelineState &timeline, bool placing)
{
    const int frames = timeline.data->frameCount();
    // A clip without frames still has its enter-frame event, from the frame after the one that made it.
    if (frames == 0) {
        if (!placing)
            queueEnterFrame(timeline);
        return;
    }
    if (timeline.currentFrame != 0)
        queueEnterFrame(timeline);
    if (timeline.currentFrame == 0) {
        enterFrame(timeline, 1);
    } else if (timeline.playing && timeline.currentFrame < frames) {
        enterFrame(timeline, timeline.currentFrame + 1);
    } else if (timeline.playing && frames > 1) {
        rebuildAt(timeline, 1, false);
        queueActions(timeline, 1);
    }
}

void TimelineRunner::queueEnterFrame(TimelineState &timeline)
{
    if (m_scripts)
        m_queue.push_back({&timeline, nullptr, 0, 0, QueuedActions::Kind::EnterFrame});
}

void TimelineRunner::enterFrame(TimelineState &timeline, int frame)
{
    noteSound(timeline, frame, frame != timeline.currentFrame + 1);
    timeline.currentFrame = frame;
    runInitActions(timeline, frame);
    const FrameData &data = timeline.data->frames[frame - 1];
    // The frame's actions are queued where their tags stand among its placements, which queue the
    // first frames of the sprites they make.
    std::size_t queued = 0;
    for (std::size_t i = 0; i < data.commands.size(); ++i) {
        queued = queueActions(timeline, frame, queued, i);
        const DisplayCommand &command = data.commands[i];
        if (command.kind == DisplayCommand::Kind::Remove)
            remove(timeline, command.placement.depth);
        else
            place(timeline, command.placement, frame);
    }
    queueActions(timeline, frame, queued, data.commands.size());
}

void TimelineRunner::place(TimelineState &timeline, const Placement &placement, int frame)
{
    const auto existing = timeline.displayList.find(placement.depth);
    // A new placement on a taken depth takes the depth over, as Ruffle does.
    if (!placement.modifies || existing == timeline.displayList.end()) {
        if (placement.characterId)
            instantiate(timeline, placement, frame);
        return;
    }
    DisplayObject &object = existing->second;
    // A move keeps the object's name and clip actions.
    Placement move = placement;
    move.name.reset();
    move.clipActions = {};
    // Flash swaps characters between shapes only: a sprite, or a shape a sprite would take the place of,
    // stays, and the placement only moves it.
    if (placement.characterId && *placement.characterId != object.characterId && !object.timeline &&
        !timeline.movie->sprites().count(*placement.characterId)) {
        object.characterId = *placement.characterId;
        object.placeFrame = frame;
    }
    applyFields(object, move);
}

void TimelineRunner::instantiate(TimelineState &timeline, const Placement &placement, int frame)
{
    remove(timeline, placement.depth);
    const std::map<quint16, TimelineData> &sprites = timeline.movie->sprites();
    const auto sprite = sprites.find(*placement.characterId);
    if (sprite != sprites.end() && !mayNestIn(timeline))
        return;
    DisplayObject object;
    object.characterId = *placement.characterId;
    object.placeFrame = frame;
    applyFields(object, placement);
    if (sprite != sprites.end()) {
        object.timeline = std::make_unique<TimelineState>();
        object.timeline->data = &sprite->second;
        object.timeline->movie = timeline.movie;
        object.timeline->nesting = timeline.nesting + 1;
        object.timeline->serial = ++m_serial;
    }
    DisplayObject &placed = timeline.displayList.insert_or_assign(placement.depth, std::move(object)).first->second;
    TimelineState *placedTimeline = placed.timeline.get();
    if (m_scripts) {
        m_scripts->placed(timeline, placed);
    }
    // A sprite shows its first frame in the frame that places it; its load event goes ahead of that
    // frame's actions and of the sprites the frame places. Its initialize event runs once the sprites of
    // that frame exist, before theirs; it is constructed after them.
    if (!placedTimeline)
        return;
    if (m_scripts) {
        m_queue.push_back({placedTimeline, nullptr, 0, 0, QueuedActions::Kind::Load});
        m_creating.push_back({placedTimeline, false});
    }
    ++m_placing;
    runFrame(*placedTimeline, true);
    --m_placing;
    if (!m_scripts)
        return;
    m_creating.push_back({placedTimeline, true});
    if (m_placing == 0)
        runCreationEvents();
}

void TimelineRunner::runCreationEvents()
{
    while (!m_creating.empty()) {
        const Creation next = m_creating.front();
        m_creating.erase(m_creating.begin());
        if (next.constructs)
            m_scripts->constructing(*next.timeline);
        else
            m_scripts->initializing(*next.timeline);
    }
}

void TimelineRunner::replaceContent(TimelineState &timeline, const TimelineData &data, const Movie &movie)
{
    std::vector<int> depths;
    for (const auto &[depth, object] : timeline.displayList) {
        if (!isUnloadingDepth(depth))
            depths.push_back(depth);
    }
    for (const int depth : depths)
        remove(timeline, depth);
    forgetActions(timeline, true);
    timeline.drawing = {};
    timeline.data = &data;
    timeline.movie = &movie;
    timeline.currentFrame = 0;
    timeline.playing = true;
    timeline.serial = ++m_serial;
    if (m_scripts)
        m_queue.push_back({&timeline, nullptr, 0, 0, QueuedActions::Kind::Load});
    ++m_placing;
    runFrame(timeline, true);
    --m_placing;
    if (m_scripts && m_placing == 0)
        runCreationEvents();
}

DisplayObject *TimelineRunner::placeCharacter(TimelineState &timeline, quint16 characterId, int depth,
                                              const QString &name, ClipEventHandlers clipActions)
{
    Placement placement;
    placement.depth = depth;
    placement.characterId = characterId;
    placement.name = name;
    placement.clipActions = std::move(clipActions);
    instantiate(timeline, placement, timeline.currentFrame);
    const auto placed = timeline.displayList.find(placement.depth);
    if (placed == timeline.displayList.end())
        return nullptr;
    // Scripted instances stay through rewinds of their parent, as in Flash.
    placed->second.placeFrame = 0;
    return &placed->second;
}

bool TimelineRunner::mayNestIn(const TimelineState &parent)
{
    if (parent.nesting < maxNesting)
        return true;
    m_tooDeep = true;
    return false;
}

void TimelineRunner::remove(TimelineState &timeline, int depth)
{
    const auto found = timeline.displayList.find(depth);
    if (found == timeline.displayList.end())
        return;
    if (isUnloadingDepth(depth) || !m_scripts || !found->second.timeline || !m_scripts->handlesUnload(found->second)) {
        erase(timeline, found);
        return;
    }
    // It waits below the others, its script object alive, until its unload events and those of the
    // clips in it ran; the node moves, so handles to the object stay valid.
    const int waiting = unloadingDepth(depth);
    remove(timeline, waiting);
    auto node = timeline.displayList.extract(found);
    node.key() = waiting;
    TimelineState &removed = *node.mapped().timeline;
    timeline.displayList.insert(std::move(node));
    forgetActions(removed, true);
    queueUnloads(removed);
    m_unloading.push_back({&timeline, waiting, &removed});
}

void TimelineRunner::erase(TimelineState &timeline, std::map<int, DisplayObject>::iterator found)
{
    if (m_scripts)
        m_scripts->removing(found->second);
    if (const TimelineState *gone = found->second.timeline.get()) {
        forgetActions(*gone);
        std::erase_if(m_unloading, [gone](const Unloading &clip) { return clip.timeline == gone; });
    }
    timeline.displayList.erase(found);
}

// The clips inside unload before the clip that holds them.
void TimelineRunner::queueUnloads(TimelineState &timeline)
{
    for (auto &[depth, child] : timeline.displayList) {
        if (child.timeline && !isUnloadingDepth(depth))
            queueUnloads(*child.timeline);
    }
    m_queue.push_back({&timeline, nullptr, 0, 0, QueuedActions::Kind::Unload});
}

void TimelineRunner::forgetActions(const TimelineState &timeline, bool keepUnloads)
{
    for (QueuedActions &queued : m_queue) {
        if (queued.target == &timeline && !(keepUnloads && queued.kind == QueuedActions::Kind::Unload))
            queued.target = nullptr;
    }
    m_unplayed.erase(&timeline);
    std::erase_if(m_creating, [&timeline](const Creation &event) { return event.timeline == &timeline; });
    if (!keepUnloads)
        std::erase_if(m_unloading, [&timeline](const Unloading &clip) { return clip.parent == &timeline; });
    for (const auto &[depth, child] : timeline.displayList) {
        if (child.timeline)
            forgetActions(*child.timeline, keepUnloads);
    }
}

void TimelineRunner::noteSound(const TimelineState &timeline, int frame, bool jumped)
{
    const FrameData &data = timeline.data->frames[frame - 1];
    if (data.streamBlock || !data.soundStarts.empty())
        m_soundFrames.push_back({&timeline, timeline.data, frame, jumped});
}

// Before anything of the frame is placed: the classes they register must exist when the frame's
// instances are made.
void TimelineRunner::runInitActions(TimelineState &timeline, int frame)
{
    if (!m_scripts)
        return;
    for (const QByteArray &code : timeline.data->frames[frame - 1].initActions)
        m_scripts->runInitActions(code);
}

std::size_t TimelineRunner::queueActions(TimelineState &timeline, int frame, std::size_t from, std::size_t commandsDone)
{
    const std::vector<FrameAction> &actions = timeline.data->frames[frame - 1].actions;
    std::size_t to = from;
    while (to < actions.size() && std::size_t(actions[to].afterCommands) <= commandsDone)
        ++to;
    if (to > from)
        m_queue.push_back({&timeline, &actions, from, to});
    return to;
}

// A goto rebuilds the timeline's display list as it stands at `frame`. Objects that are on the stage
// at both ends keep their identity (a sprite keeps playing where it was); the frames in between run
// no actions and place nothing that they remove again.
void TimelineRunner::gotoRootFrame(StageState &stage, int frame)
{
    rebuildAt(stage.root, frame);
    runActions();
}

void TimelineRunner::gotoFrame(TimelineState &timeline, int frame)
{
    if (timeline.data->frameCount() > 0)
        rebuildAt(timeline, frame);
}

void TimelineRunner::rebuildAt(TimelineState &timeline, int frame, bool queue)
{
    // Beyond the last frame a goto lands on the last one without running its actions.
    const bool beyondTheEnd = frame > timeline.data->frameCount();
    frame = std::clamp(frame, 1, timeline.data->frameCount());
    runInitActions(timeline, frame);
    const bool rewind = frame <= timeline.currentFrame;
    const int from = rewind ? 0 : timeline.currentFrame;

    std::map<int, GotoPlacement> net;
    int order = 0;
    for (int f = from + 1; f <= frame; ++f) {
        for (const DisplayCommand &command : timeline.data->frames[f - 1].commands) {
            const int depth = command.placement.depth;
            if (command.kind == DisplayCommand::Kind::Remove) {
                net.erase(depth);
                if (!rewind)
                    remove(timeline, depth);
                continue;
            }
            const Placement &placement = command.placement;
            const auto found = net.find(depth);
            if (!placement.modifies || found == net.end()) {
                if (!placement.modifies && !placement.characterId)
                    continue;
                net.insert_or_assign(depth, GotoPlacement{placement, f, order++, !placement.modifies});
            } else {
                mergeInto(found->second.placement, placement);
                if (placement.characterId)
                    found->second.frame = f;
            }
        }
    }

    if (rewind) {
        std::vector<int> stale;
        // Whatever stands at the depths scripts use stays.
        for (const auto &[depth, child] : timeline.displayList) {
            if (isUnloadingDepth(depth) || depth >= scriptDepthOffset)
                continue;
            const auto placed = net.find(depth);
            if (placed == net.end() ||
                !survivesRewind(*timeline.movie, child, placed->second.placement, placed->second.placesNew))
                stale.push_back(depth);
        }
        for (int depth : stale)
            remove(timeline, depth);
    }
    noteSound(timeline, frame, true);
    timeline.currentFrame = frame;
    // The actions that stand before the frame's placements go ahead of the sprites a goto makes.
    const bool queues = queue && !beyondTheEnd;
    const std::size_t leading = queues ? queueActions(timeline, frame, 0, 0) : 0;

    std::vector<const GotoPlacement *> ordered;
    for (const auto &[depth, entry] : net)
        ordered.push_back(&entry);
    std::sort(ordered.begin(), ordered.end(), [](auto *a, auto *b) { return a->order < b->order; });
    for (const GotoPlacement *entry : ordered) {
        const Placement &placement = entry->placement;
        const auto existing = timeline.displayList.find(placement.depth);
        // What survived the rewind takes the frame's placement as it stands, under its own name.
        if (rewind && existing != timeline.displayList.end()) {
            Placement kept = placement;
            kept.name.reset();
            kept.clipActions = {};
            if (entry->placesNew)
                resetFields(existing->second);
            applyFields(existing->second, kept);
            continue;
        }
        const bool keeps = existing != timeline.displayList.end() &&
                           (!placement.characterId || *placement.characterId == existing->second.characterId) &&
                           (rewind || !entry->placesNew);
        if (keeps) {
            if (entry->placesNew)
                resetFields(existing->second);
            applyFields(existing->second, placement);
        } else if (placement.characterId) {
            Placement fresh = placement;
            fresh.modifies = !entry->placesNew;
            place(timeline, fresh, entry->frame);
        } else if (existing != timeline.displayList.end()) {
            applyFields(existing->second, placement);
        }
    }
    if (queues)
        queueActions(timeline, frame, leading);
}

bool TimelineRunner::survivesRewind(const Movie &movie, const DisplayObject &object, const Placement &placement,
                                    bool placesNew) const
{
    // A script's clip at a timeline depth never does.
    if (object.placeFrame == 0)
        return false;
    const auto given = [placesNew](const auto &field) {
        using Field = std::decay_t<decltype(*field)>;
        return field ? field : (placesNew ? std::optional<Field>(Field{}) : std::nullopt);
    };
    const std::optional<quint16> ratio = given(placement.ratio);
    if (ratio && object.ratio != *ratio)
        return false;
    // A sprite stays whatever the placement's character, and is moved to the frame's place.
    if (movie.sprites().count(object.characterId))
        return true;
    if (placement.characterId != object.characterId ||
        (placement.clipDepth && object.clipDepth != *placement.clipDepth))
        return false;
    const quint16 id = object.characterId;
    if (movie.buttons().count(id) || movie.editTexts().count(id) || movie.videos().count(id))
        return true;
    // A shape or a static text is made again where it stood otherwise.
    const std::optional<swf::Matrix> matrix = given(placement.matrix);
    const std::optional<swf::ColorTransform> colors = given(placement.colorTransform);
    return (!matrix || object.matrix == *matrix) && (!colors || object.colorTransform == *colors);
}

void TimelineRunner::runActions()
{
    // A script's goto while the queue runs adds to it; the outermost call drains it.
    if (m_running)
        return;
    m_running = true;
    for (std::size_t i = 0; i < m_queue.size() && i < std::size_t(maxActionListsPerFrame); ++i)
        runQueued(i);
    m_queue.clear();
    eraseUnloaded();
    m_running = false;
}

// Flash keeps the clips it unloads, and what their handlers made in them, until the actions are done.
void TimelineRunner::eraseUnloaded()
{
    while (!m_unloading.empty()) {
        const Unloading clip = m_unloading.front();
        m_unloading.erase(m_unloading.begin());
        const auto found = clip.parent->displayList.find(clip.depth);
        if (found != clip.parent->displayList.end() && found->second.timeline.get() == clip.timeline)
            erase(*clip.parent, found);
    }
}

void TimelineRunner::runQueued(std::size_t index)
{
    // Copied: what runs may grow the queue.
    const QueuedActions queued = m_queue[index];
    if (!queued.target)
        return;
    switch (queued.kind) {
    case QueuedActions::Kind::Load:
        m_scripts->clipLoaded(*queued.target);
        return;
    case QueuedActions::Kind::EnterFrame:
        m_scripts->enteringFrame(*queued.target);
        return;
    case QueuedActions::Kind::Unload:
        m_scripts->clipUnloading(*queued.target);
        return;
    case QueuedActions::Kind::Actions:
        for (std::size_t a = queued.begin; a < queued.end && m_queue[index].target; ++a)
            runAction(*queued.target, (*queued.actions)[a]);
        return;
    }
}

void TimelineRunner::runAction(TimelineState &timeline, const FrameAction &action)
{
    using Kind = FrameAction::Kind;
    switch (action.kind) {
    case Kind::Stop:
        timeline.playing = false;
        return;
    case Kind::Play:
        timeline.playing = true;
        return;
    case Kind::Script:
        if (m_scripts)
            m_scripts->runScript(timeline, action.code);
        return;
    case Kind::GotoFrame:
    case Kind::GotoLabel:
    case Kind::NextFrame:
    case Kind::PrevFrame:
        break;
    }
    int target = timeline.currentFrame;
    if (action.kind == Kind::GotoFrame) {
        target = action.frame;
    } else if (action.kind == Kind::GotoLabel) {
        const auto labelled = timeline.data->frameOfLabel(action.label);
        if (!labelled)
            return;
        target = *labelled;
    } else if (action.kind == Kind::NextFrame) {
        target = std::min(timeline.currentFrame + 1, timeline.data->frameCount());
    } else {
        target = std::max(timeline.currentFrame - 1, 1);
    }
    // Flash's frame actions all stop the timeline where they land.
    timeline.playing = false;
    if (target != timeline.currentFrame)
        rebuildAt(timeline, target);
}

} // namespace playback
