#pragma once

#include "avm1/host.h"
#include "avm1/machine.h"
#include "playback/cliploads.h"
#include "playback/displayobject.h"
#include "playback/focustracker.h"
#include "playback/folderloader.h"
#include "playback/input.h"
#include "playback/scriptclip.h"
#include "playback/soundmixer.h"
#include "playback/textfields.h"
#include "playback/timelinerunner.h"

#include <QHash>
#include <QPointF>
#include <QSet>

#include <functional>
#include <memory>

namespace playback {

class Movie;

// Runs a movie's ActionScript 1/2: the frame scripts, init actions, clip and button actions, through
// the machine, with the built-ins such movies use (MovieClip, Stage, Key, Mouse, Sound, Color...).
//
// It bridges the stage and the machine: each timeline on the stage gets a ScriptClip, found by the
// timeline's address. That table and those of the input and the text fields are sound only because
// the runner calls removing() before the object it names goes; removing() drops the object's and its
// children's entries from all of them. A host serves one stage and goes before it is replaced.
class ScriptHost final : public avm1::Host, public TimelineScripts
{
public:
    ScriptHost(const Movie &movie, StageState &stage, TimelineRunner &runner);
    ~ScriptHost() override;
    Q_DISABLE_COPY_MOVE(ScriptHost)

    using TraceHandler = std::function<void(const QString &text)>;
    using UrlHandler = std::function<void(const QString &url)>;
    void setTraceHandler(TraceHandler handler) { m_onTrace = std::move(handler); }
    // Only http and https addresses reach the handler; everything else a movie asks to open is dropped.
    void setUrlHandler(UrlHandler handler) { m_onUrl = std::move(handler); }

    // A script ran too long or could not run: the movie stops here for good.
    bool halted() const { return m_halt != avm1::Status::Completed; }
    avm1::Status haltStatus() const { return m_halt; }
    // The first of Flash's built-ins the engine lacks that a script reached while playing, as the
    // support table names it; the movie is then another engine's.
    const QString &missingBuiltin() const { return m_missingBuiltin; }
    // Once code of SWF 8, or any code under a root of SWF 8, has asked a clip's bounds, the bounds of
    // nothing seen from another clip are Flash's newer marker, for the rest of the run.
    bool newInvalidBounds() const { return m_newInvalidBounds; }
    void latchNewInvalidBounds() { m_newInvalidBounds = true; }
    // The first network address a script asked to load from; the movie is then another engine's.
    const QString &networkAddress() const { return m_networkAddress; }
    // The movie met something the engine does not do, named as the support table names it.
    void handOver(const QString &builtin);

    // Reads a file beside the movie (swf/folderaddress.h): `done` runs once this frame is over, unless a
    // script halted the movie by then; loads of a missing, refused or damaged file arrive not ok.
    // A network address is not loaded: it hands the movie over and the answer is false.
    bool loadFile(const QString &address, FolderLoader::Done done, qint64 largest = FolderLoader::largestTextBytes);
    // The text of a loaded file as Flash reads it: a byte-order mark decides, else the movie's encoding.
    QString loadedText(const QByteArray &bytes) const;
    // loadVariables: the file's variables go to the clip at `target` (a full path), then its data event.
    void loadVariables(const QString &address, const QString &target);
    // Calls object[method](arguments) when it is a function, from outside the machine or a native one.
    void callMethod(avm1::Object *object, const QString &method, const avm1::Value &argument);
    void callMethod(avm1::Object *object, const QString &method, avm1::Arguments arguments);
    // loadMovie, unloadMovie and MovieClipLoader.
    ClipLoads &clipLoads() { return m_loads; }

    // The host clock in milliseconds since the start; timers run from it.
    void advanceClock(double milliseconds);
    // `then` runs once the clock reaches `milliseconds`, unless a script halted the movie; `holder`
    // stays alive until then.
    void atTime(double milliseconds, std::function<void()> then, avm1::Object *holder);
    // After a frame's actions: the roll-overs a setFocus brought, those of what the frame moved under
    // the pointer, then the loads asked for until then arrive, as Flash's arrive between frames.
    void deliverLoads();
    // Input in stage twips; each runs the actions it queued and updates the text fields.
    void mouseMove(const QPointF &stageTwips);
    void mousePress();
    void mouseRelease();
    void mouseLeave();
    // Flash's key codes (Key.LEFT = 37 and so on) and the character typed, if any.
    void keyPress(int keyCode, int ascii);
    void keyRelease(int keyCode, int ascii);
    void windowFocusLost();
    void typeText(const QString &text);
    // After each frame and each input: bound text fields show their variables' values.
    void updateTextFields() { m_fields.update(); }
    // What scripts and buttons asked of the sound since the last call.
    std::vector<SoundRequest> takeSoundRequests() { return std::exchange(m_soundRequests, {}); }
    // Over an active button or clip with mouse handlers: the window shows the hand.
    bool wantsHandCursor() const { return m_input.wantsHandCursor(); }
    bool mouseHidden() const { return m_input.mouseHidden(); }

    // avm1::Host
    avm1::Clip *level(int number) const override;
    void trace(const QString &text) override;
    double timer() const override { return m_clock; }
    void getUrl(const QString &url, const QString &target, avm1::UrlMethod method, bool loadTarget,
                bool loadVariables) override;
    avm1::Object *prototypeFor(avm1::Machine &machine, avm1::Clip *clip) override;
    bool registerClass(const QString &symbol, avm1::Object *constructor) override;
    void cloneSprite(avm1::Clip *source, const QString &name, int depth) override;
    void removeSprite(avm1::Clip *clip) override;
    void startDrag(avm1::Clip *clip, bool lockCenter, const double *constraint) override;
    void stopDrag() override { m_input.stopDrag(); }
    void callFrame(avm1::Clip *clip, const QString &frame) override;
    void stopSounds() override { requestSound({SoundRequest::Kind::StopAll, {}, 100}); }
    void reachedUndefined(const QString &name, avm1::Clip *clip) override;

    // TimelineScripts
    void runScript(TimelineState &timeline, const QByteArray &code) override;
    void runInitActions(const QByteArray &code) override;
    void placed(TimelineState &parent, DisplayObject &object) override;
    void initializing(TimelineState &timeline) override;
    void constructing(TimelineState &timeline) override;
    void clipLoaded(TimelineState &timeline) override;
    void enteringFrame(TimelineState &timeline) override;
    bool handlesUnload(DisplayObject &object) override;
    void clipUnloading(TimelineState &timeline) override;
    void removing(DisplayObject &object) override;

    // For the input, the text fields and the built-ins.
    const Movie &movie() const { return m_movie; }
    TimelineRunner &runner() { return m_runner; }
    avm1::Machine &machine() { return m_machine; }
    StageInput &input() { return m_input; }
    FocusTracker &focus() { return m_focus; }
    const TextFields &textFields() const { return m_fields; }
    TextFields &textFields() { return m_fields; }
    // A built-in the engine does only in part was asked for what it does not do: the movie is another
    // engine's, as with a missing one.
    void reachedUnsupported(const QString &builtin) override;
    ScriptClip *root() { return m_root.get(); }
    // _level1 and up, made by a load; removeLevel() drops what the host keeps of it, then the level.
    ScriptClip *makeLevel(int number);
    void removeLevel(int number);
    // The levels that have a movie, the top one first and _level0 last, as the mouse finds them.
    std::vector<ScriptClip *> levelsFromTop() const;
    ScriptClip *clipFor(TimelineState &timeline) const;
    // The handle of `object` in `parent`'s display list, made on first use; null for shapes.
    ScriptClip *childClip(ScriptClip *parent, DisplayObject &object);
    // The handle behind a clip's script object; null for any other object.
    static ScriptClip *asClip(avm1::Object *object);
    // The timelines that have a handle now, in the order events reach them.
    std::vector<TimelineState *> clipTimelines() const;
    // The code runs unless a script halted the movie; `target` is the clip it addresses.
    void run(const QByteArray &code, ScriptClip *target);
    void runClipEvents(ScriptClip *clip, quint32 event, int keyCode = 0);
    // Calls the clip's script method of that name, if it has one.
    void callHandler(ScriptClip *clip, const QString &method);
    // Calls `method` on each listener of the global broadcaster (Key, Mouse, Stage) of that name.
    void broadcast(const QString &broadcaster, const QString &method, avm1::Arguments arguments = {});
    // The clip event to every clip's handlers, then `method` (unless empty) on every clip.
    void broadcastToClips(const QString &method, quint32 event, int keyCode = 0);
    // ExportAssets' name in `movie`, the main one or one a load put in a clip.
    static std::optional<quint16> exportedCharacter(const QString &name, const Movie &movie);
    void requestSound(SoundRequest request) { m_soundRequests.push_back(std::move(request)); }
    // attachMovie, createEmptyMovieClip, duplicateMovieClip: a new child of `parent`, given the
    // properties of `init` before its handlers and its class's constructor run.
    ScriptClip *attach(ScriptClip *parent, quint16 characterId, const QString &name, int depth,
                       ClipEventHandlers clipActions = {}, avm1::Object *init = nullptr);
    // createTextField: an empty dynamic field of that box, in twips of the parent's space.
    ScriptClip *createTextField(ScriptClip *parent, const QString &name, int depth, const QRect &box);
    // attachBitmap: the pixels shown at that depth of `parent`, as scripts number depths.
    void attachBitmap(ScriptClip *parent, std::shared_ptr<const render::ScriptBitmap> bitmap, int depth,
                      bool smoothing);
    // duplicateMovieClip: a copy of `clip` beside it, at a depth as scripts number them.
    void duplicate(ScriptClip *clip, const QString &name, int depth);
    // Depths as scripts number them: the timeline's own start at -16384.
    void swapDepths(ScriptClip *clip, int depth);

private:
    avm1::Status check(avm1::Status status);
    void forget(TimelineState &timeline);
    void finishInput();
    void installBuiltins();

    const Movie &m_movie;
    StageState &m_stage;
    TimelineRunner &m_runner;
    avm1::Machine m_machine;
    std::unique_ptr<ScriptClip> m_root;
    QHash<TimelineState *, ScriptClip *> m_clips; // entries leave in removing()
    std::vector<std::unique_ptr<ScriptClip>> m_owned;
    TextFields m_fields;
    StageInput m_input;
    FocusTracker m_focus;
    QSet<const QByteArray *> m_initsRun; // the movie's own code, which lives as long as the host
    QHash<QString, avm1::Object *> m_registered;
    avm1::Object *m_clipPrototype = nullptr;
    avm1::Object *m_buttonPrototype = nullptr;
    avm1::Object *m_textFieldPrototype = nullptr;
    std::vector<SoundRequest> m_soundRequests;
    TraceHandler m_onTrace;
    UrlHandler m_onUrl;
    avm1::Status m_halt = avm1::Status::Completed;
    QString m_missingBuiltin;
    bool m_newInvalidBounds = false;
    QString m_networkAddress;
    FolderLoader m_loader;
    ClipLoads m_loads{*this};
    double m_clock = 0;
    struct Due
    {
        double at = 0;
        std::function<void()> then;
        avm1::Object *holder = nullptr;
    };
    std::vector<Due> m_due;
    int m_unnamedPlaced = 0;
    avm1::Object *m_attachInit = nullptr; // for the clip attach() is making
};

} // namespace playback
