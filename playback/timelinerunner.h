#pragma once

#include "playback/displayobject.h"
#include "playback/movie.h"
#include "playback/timelinedata.h"

#include <map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <QByteArray>

namespace playback {

class Movie;

// A frame entered during an advance that carries sound: its stream block or its sound starts.
struct SoundFrame
{
    const void *timeline = nullptr; // identifies the timeline instance whose stream the block continues
    const TimelineData *data = nullptr;
    int frame = 0;       // 1-based
    bool jumped = false; // entered by a goto or a loop, not from the frame before
};

// What the timelines ask of the script host, when the movie has scripts. The host keys its tables by
// the addresses of display objects and timelines, and they rely on this: the runner calls removing()
// before the object it names, its timeline or anything in it is destroyed.
class TimelineScripts
{
public:
    virtual ~TimelineScripts() = default;
    virtual void runScript(TimelineState &timeline, const QByteArray &code) = 0;
    virtual void runInitActions(const QByteArray &code) = 0;
    // Right after an object is placed, before anything runs: a button sets up its state here.
    virtual void placed(TimelineState &parent, DisplayObject &object) = 0;
    // A sprite placed, once its first frame is built: its initialize handlers, then later its construct
    // handlers and its class's constructor.
    virtual void initializing(TimelineState &timeline) = 0;
    virtual void constructing(TimelineState &timeline) = 0;
    // A sprite's load and enter-frame events, in the order of the frame's actions.
    virtual void clipLoaded(TimelineState &timeline) = 0;
    virtual void enteringFrame(TimelineState &timeline) = 0;
    // Whether the object or anything in it handles unload: Flash then keeps it, below every depth,
    // until its unload events ran.
    virtual bool handlesUnload(DisplayObject &object) = 0;
    virtual void clipUnloading(TimelineState &timeline) = 0;
    // Before an object leaves the stage, while it and everything under it still exist.
    virtual void removing(DisplayObject &object) = 0;
};

// Plays one frame of a whole stage as Flash does: every timeline, the newest made first and the root
// last, queues its enter-frame event and runs its frame's tags in order, its actions queued among its
// placements (a sprite placed runs its first frame then and there); then the queue runs in order.
class TimelineRunner final
{
public:
    // Sprites inside sprites deeper than this are not made, and the stage is marked too deep: every
    // walk over the stage recurses through the nesting.
    static constexpr int maxNesting = 256;

    TimelineRunner() = default;

    void setScripts(TimelineScripts *scripts) { m_scripts = scripts; }

    void advance(StageState &stage);
    // A script's goto: the timeline moves between frames and the actions of the frame it enters are
    // queued behind those pending; runQueuedActions() runs them when no frame is being played.
    void gotoFrame(TimelineState &timeline, int frame);
    void runQueuedActions() { runActions(); }
    // attachMovie and duplicateMovieClip: a new instance of `characterId` at `depth`, with the clip actions
    // a duplicate copies; none when the nesting is too deep.
    DisplayObject *placeCharacter(TimelineState &timeline, quint16 characterId, int depth, const QString &name,
                                  ClipEventHandlers clipActions = {});
    void removeDepth(TimelineState &timeline, int depth) { remove(timeline, depth); }
    // loadMovie and unloadMovie: what the timeline showed goes, and it starts over on `data`, whose
    // placements name `movie`'s characters, as a sprite placed now does.
    void replaceContent(TimelineState &timeline, const TimelineData &data, const Movie &movie);
    // A level about to go: nothing queued for it or anything in it runs.
    void forgetLevel(const TimelineState &level) { forgetActions(level); }
    // Moves the root timeline to `frame` between two frames, as a viewer's command does, and runs the
    // actions of the frames it enters.
    void gotoRootFrame(StageState &stage, int frame);
    // Whether a new timeline may go into `parent`; when not, the stage is too deep from then on.
    bool mayNestIn(const TimelineState &parent);
    bool tooDeep() const { return m_tooDeep; }
    // The place in the order of frames for a timeline a script makes.
    quint64 nextSerial() { return ++m_serial; }
    // The sound frames entered since the last call, in the order entered.
    std::vector<SoundFrame> takeSoundFrames() { return std::exchange(m_soundFrames, {}); }

private:
    struct QueuedActions
    {
        enum class Kind : quint8 { Actions, Load, EnterFrame, Unload };
        TimelineState *target = nullptr; // null once the sprite left the stage
        const std::vector<FrameAction> *actions = nullptr;
        std::size_t begin = 0; // the actions run, [begin, end)
        std::size_t end = 0;
        Kind kind = Kind::Actions;
    };
    // A sprite's initialize or construct event, waiting for the sprites its first frame places.
    struct Creation
    {
        TimelineState *timeline = nullptr;
        bool constructs = false;
    };
    // A clip off the stage kept for its unload handlers, until the queue has run.
    struct Unloading
    {
        TimelineState *parent = nullptr;
        int depth = 0;
        const TimelineState *timeline = nullptr;
    };

    static void collectTimelines(TimelineState &timeline, std::vector<TimelineState *> &into);
    void runFrame(TimelineState &timeline, bool placing = false);
    void enterFrame(TimelineState &timeline, int frame);
    void queueEnterFrame(TimelineState &timeline);
    void rebuildAt(TimelineState &timeline, int frame, bool queue = true);
    // Whether an object at a timeline depth stays through a rewind to a frame whose net placement at
    // that depth is `placement` (one that `placesNew` leaves no field at its default); else it goes, and
    // the placement makes a new one.
    bool survivesRewind(const Movie &movie, const DisplayObject &object, const Placement &placement,
                        bool placesNew) const;
    void place(TimelineState &timeline, const Placement &placement, int frame);
    void instantiate(TimelineState &timeline, const Placement &placement, int frame);
    void runCreationEvents();
    void remove(TimelineState &timeline, int depth);
    void erase(TimelineState &timeline, std::map<int, DisplayObject>::iterator found);
    void queueUnloads(TimelineState &timeline);
    void runQueued(std::size_t index);
    void eraseUnloaded();
    // A clip off the stage waiting for its unload keeps those events.
    void forgetActions(const TimelineState &timeline, bool keepUnloads = false);
    // Queues the frame's actions from index `from` that follow at most `commandsDone` of its display
    // commands; returns the index of the first left out.
    std::size_t queueActions(TimelineState &timeline, int frame, std::size_t from = 0,
                             std::size_t commandsDone = std::size_t(-1));
    void runInitActions(TimelineState &timeline, int frame);
    void runActions();
    void runAction(TimelineState &timeline, const FrameAction &action);
    void noteSound(const TimelineState &timeline, int frame, bool jumped);

    TimelineScripts *m_scripts = nullptr;
    std::vector<QueuedActions> m_queue;
    std::vector<Unloading> m_unloading;
    std::vector<Creation> m_creating;
    int m_placing = 0; // how many sprites are building their first frame now
    std::vector<SoundFrame> m_soundFrames;
    bool m_running = false;
    bool m_tooDeep = false;
    quint64 m_serial = 0;                                 // of the newest timeline made
    std::unordered_set<const TimelineState *> m_unplayed; // during advance(): the timelines yet to play
};

} // namespace playback
