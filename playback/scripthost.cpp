/*
 * Connects the script machine with the playing movie. The runner reports what is placed, loaded,
 * entered and removed, which becomes clip events and handler calls; requests from scripts come
 * back here and change the display lists. Both directions meet in m_clips, which maps a timeline's
 * address to its ScriptClip. Handlers may remove clips, so a clip pointer held across a script run
 * is good only while clipFor() still returns it. Handlers and frame code report through check(),
 * and once halted() holds no more of them are started.
 */
#include "playback/scripthost.h"

#include "avm1/text.h"
#include "playback/builtins.h"
#include "playback/clipactions.h"
#include "playback/movie.h"
#include "playback/supporttable.h"

#include <QStringDecoder>
#include <QUrl>

#include <algorithm>
#include <climits>
#include <utility>

namespace playback {

namespace {

// Flash asks after about 15 seconds whether to stop a script; a frozen window for that long is worse
// than stopping a loop that would not end anyway.
constexpr quint64 stepsPerCall = 20'000'000;

// A movie's ScriptLimits may ask for deeper calls than this, but each call nests C++ calls too, and
// the launcher's stack must hold them.
constexpr int maxRecursionLimit = 1000;

// One constant instance serves all the timelines without frames of their own. It lives as long as
// the program, so they can point to it without owning it.
const TimelineData emptyTimeline;

// A button's or text field's script side needs a handle: an empty timeline gives it one and draws nothing.
void giveStillTimeline(const TimelineState &parent, DisplayObject &object)
{
    // Clips are found by their timeline's address, so the object needs its timeline before
    // childClip() is called for it.
    object.timeline = std::make_unique<TimelineState>();
    object.timeline->data = &emptyTimeline;
    object.timeline->movie = parent.movie;
    object.timeline->playing = false;
    object.timeline->nesting = parent.nesting + 1;
}

} // namespace

ScriptHost::ScriptHost(const Movie &movie, StageState &stage, TimelineRunner &runner)
    : m_movie(movie), m_stage(stage), m_runner(runner), m_machine(*this),
      m_root(std::make_unique<ScriptClip>(*this, stage.root, nullptr, nullptr)), m_fields(m_machine, *this),
      m_input(*this, m_fields), m_focus(*this), m_loader(movie.folder())
{
    m_machine.setStepLimit(stepsPerCall);
    // The lower limit wins: a movie asking for 256 gets 256, one asking for 5000 gets 1000.
    if (const std::optional<int> limit = movie.recursionLimit())
        m_machine.setRecursionLimit(std::min(*limit, maxRecursionLimit));
    // The root clip belongs to m_root, the others to m_owned; m_clips only points to them.
    m_clips.insert(&stage.root, m_root.get());
    installBuiltins();
    // Comes last, so that the prototypes and builtins are in place before the runner can call
    // back.
    m_runner.setScripts(this);
}

// The runner is only referred to and may outlive the host, so it must not keep a pointer to it.
ScriptHost::~ScriptHost() { m_runner.setScripts(nullptr); }

// An uncaught exception ends only the script that threw it, while the other failures halt the
// host. The first such failure is the one kept, and the status is handed back unchanged.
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
    // The version is that of the movie the target's timeline comes from, so a loaded movie runs by
    // its own version and not the main movie's.
    check(m_machine.run(code, target->timeline().movie->swfVersion(), target));
}

void ScriptHost::runScript(TimelineState &timeline, const QByteArray &code) { run(code, clipFor(timeline)); }

void ScriptHost::runInitActions(const QByteArray &code)
{
    // Blocks are told apart by address, not by content: two blocks with equal bytes both run. The
    // byte arrays must therefore stay where they are in memory while the host lives.
    if (m_initsRun.contains(&code))
        return;
    // Marked before it runs, so code that leads back here does not start the same block again.
    m_initsRun.insert(&code);
    run(code, m_root.get());
}

// Null for a timeline that has no clip or has been forgotten. Only the address is used as the key.
ScriptClip *ScriptHost::clipFor(TimelineState &timeline) const { return m_clips.value(&timeline); }

// Returns the one handle of the object's timeline and makes it on first use. An object without a
// timeline, such as a shape or an attached bitmap, gets none.
ScriptClip *ScriptHost::childClip(ScriptClip *parent, DisplayObject &object)
{
    if (!object.timeline)
        return nullptr;
    if (ScriptClip *known = m_clips.value(object.timeline.get())) {
        // The timeline keeps its address when the display object holding it is replaced or moved,
        // so the pointer to the object is brought up to date here.
        known->setObject(&object);
        return known;
    }
    auto clip = std::make_unique<ScriptClip>(*this, *object.timeline, &object, parent);
    ScriptClip *made = clip.get();
    // Moving the unique_ptr leaves the clip itself where it is, so the plain pointers to it stay
    // good.
    m_owned.push_back(std::move(clip));
    m_clips.insert(object.timeline.get(), made);
    return made;
}

// The kind is checked first because static_cast checks nothing: null and objects of other kinds
// give null.
ScriptClip *ScriptHost::asClip(avm1::Object *object)
{
    if (!object || object->kind() != avm1::Object::Kind::Clip)
        return nullptr;
    return static_cast<ScriptClip *>(static_cast<avm1::ClipObject *>(object)->clip());
}

// Every sprite and button gets its handle when placed, so that its first frame's scripts and its
// load event find it.
void ScriptHost::placed(TimelineState &parent, DisplayObject &object)
{
    // Flash names the unnamed clips, buttons and fields the timelines place, counting from 1; an empty
    // name given (not null) is a name.
    const Movie &movie = *parent.movie;
    // Only objects that get a name raise the counter: a sprite, a shape and a sprite, all unnamed,
    // leave the sprites as instance1 and instance2.
    if (object.name.isNull() &&
        (object.timeline || movie.editTextOf(object) || movie.buttons().count(object.characterId)))
        object.name = QStringLiteral("instance%1").arg(++m_unnamedPlaced);
    if (movie.editTextOf(object)) {
        // Without this timeline childClip() would return null and the field would never be set up.
        giveStillTimeline(parent, object);
        if (ScriptClip *parentClip = clipFor(parent);
            ScriptClip *field = parentClip ? childClip(parentClip, object) : nullptr) {
            m_fields.setUp(field);
            m_focus.defineTabIndex(m_machine.clipObject(field), FocusTracker::TabIndexStyle::Field);
        }
        return;
    }
    const auto button = movie.buttons().find(object.characterId);
    if (button == movie.buttons().end()) {
        // A sprite arrives with its own timeline, so it needs only the handle.
        if (ScriptClip *parentClip = clipFor(parent); parentClip && object.timeline)
            childClip(parentClip, object);
        return;
    }
    giveStillTimeline(parent, object);
    // The input is given the button by its timeline, so this must follow giveStillTimeline(),
    // which makes a new one.
    m_input.buttonPlaced(*object.timeline, button->second);
    if (ScriptClip *parentClip = clipFor(parent);
        ScriptClip *clip = parentClip ? childClip(parentClip, object) : nullptr)
        m_focus.defineTabIndex(m_machine.clipObject(clip), FocusTracker::TabIndexStyle::Button);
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
    // Buttons and text fields have a still timeline only to be addressed: they have no frames to enter.
    if (!clip || (clip->object() && (clip->movie().buttons().count(clip->object()->characterId) ||
                                     clip->movie().editTextOf(*clip->object()))))
        return;
    runClipEvents(clip, ClipEnterFrame);
    callHandler(clip, QStringLiteral("onEnterFrame"));
}

// Tells whether the object or anything nested inside it has something to run on unload. The search
// goes from the event flags through the onUnload member to the children, and ends at the first one
// found.
bool ScriptHost::handlesUnload(DisplayObject &object)
{
    if (!object.timeline)
        return false;
    if (object.clipActions && std::any_of(object.clipActions->begin(), object.clipActions->end(),
                                          [](const ClipEventHandler &handler) { return handler.events & ClipUnload; }))
        return true;
    if (ScriptClip *clip = clipFor(*object.timeline)) {
        // Looked up the way callHandler() does, so the answer agrees with what would be called; a
        // member that is not a function does not count.
        const avm1::Value handler = m_machine.getMember(m_machine.clipObject(clip), QStringLiteral("onUnload"));
        if (handler.object() && handler.object()->kind() == avm1::Object::Kind::Function)
            return true;
    }
    return std::any_of(object.timeline->displayList.begin(), object.timeline->displayList.end(),
                       [this](auto &entry) { return handlesUnload(entry.second); });
}

void ScriptHost::clipUnloading(TimelineState &timeline)
{
    ScriptClip *clip = clipFor(timeline);
    if (!clip)
        return;
    runClipEvents(clip, ClipUnload);
    // The unload events may already have removed the clip. The pointer is only compared here,
    // which is fine even when the clip is gone.
    if (clipFor(timeline) == clip)
        callHandler(clip, QStringLiteral("onUnload"));
}

void ScriptHost::removing(DisplayObject &object)
{
    if (object.timeline)
        forget(*object.timeline);
}

// Drops all that refers to the timeline, and must run while the timeline still exists. Children go
// first, since their clips point to this one as their parent.
void ScriptHost::forget(TimelineState &timeline)
{
    for (auto &[depth, child] : timeline.displayList) {
        if (child.timeline)
            forget(*child.timeline);
    }
    // From here on clipFor() returns null for this timeline, although the clip itself lives until
    // the end of the function.
    ScriptClip *clip = m_clips.take(&timeline);
    // These three are told even when there is no clip, as they are given the timeline as well.
    m_input.forget(timeline, clip);
    m_focus.forget(timeline, clip);
    m_fields.forget(timeline, clip);
    if (!clip)
        return;
    m_machine.clipRemoved(clip);
    // Destroys the clip, so it has to come after everything that was handed the pointer. The root
    // is not in m_owned and survives this.
    std::erase_if(m_owned, [clip](const auto &owned) { return owned.get() == clip; });
}

// Runs the handlers whose event mask contains the event, in list order. The key code matters only
// for ClipKeyPress, where it must equal the handler's own.
void ScriptHost::runClipEvents(ScriptClip *clip, quint32 event, int keyCode)
{
    if (!clip->object() || !clip->object()->clipActions)
        return;
    // The handlers may remove the clip: hold the list.
    const ClipEventHandlers handlers = clip->object()->clipActions;
    // Taken while the clip surely exists. After a handler removes the clip, the lookup by this
    // address no longer returns it and the loop ends without touching it.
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
    // Looked up at each call, so a handler that a script assigns, replaces or deletes takes effect
    // the next time.
    const avm1::Value function = m_machine.getMember(object, method);
    // Most clips define no such method, so a missing one is no error.
    if (!function.object() || function.object()->kind() != avm1::Object::Kind::Function)
        return;
    check(m_machine.call(function, object, {}));
}

void ScriptHost::advanceClock(double milliseconds)
{
    // Set before the tick, so that scripts it runs already meet the new time.
    m_clock = milliseconds;
    if (!halted())
        check(m_machine.tick(milliseconds));
    // Due entries are moved out before any of them runs: a callback may call atTime(), which would
    // change m_due in the middle of a walk through it.
    std::vector<Due> due;
    std::erase_if(m_due, [&](Due &entry) {
        // An entry due exactly now runs: with the clock at 200, entries at 100 and 200 go and one
        // at 250 stays.
        if (entry.at > m_clock)
            return false;
        due.push_back(std::move(entry));
        return true;
    });
    for (const Due &entry : due) {
        // Done even when halted, so that each keepAlive() of atTime() is matched by a release.
        m_machine.release(entry.holder);
        if (!halted())
            entry.then();
    }
    m_runner.runQueuedActions();
}

// The time is a point on the clock that advanceClock() sets, not a delay from now. The holder is
// kept alive until the entry falls due, since the callback may still need it.
void ScriptHost::atTime(double milliseconds, std::function<void()> then, avm1::Object *holder)
{
    m_machine.keepAlive(holder);
    m_due.push_back({milliseconds, std::move(then), holder});
}

void ScriptHost::deliverLoads()
{
    if (halted())
        return;
    m_focus.runPendingRollOver();
    m_input.frameShown();
    m_loader.deliver();
    // Follows the delivery because the callbacks of loaded files can leave actions queued.
    m_runner.runQueuedActions();
    // Comes last, once the scripts of this step have run.
    m_machine.endFrame();
}

// Level 0 is the root and has no entry in the stage's levels. Other numbers give null until
// makeLevel() has made them.
avm1::Clip *ScriptHost::level(int number) const
{
    if (number == 0)
        return m_root.get();
    const auto found = m_stage.levels.find(number);
    return found == m_stage.levels.end() ? nullptr : clipFor(found->second);
}

ScriptClip *ScriptHost::makeLevel(int number)
{
    // Asking twice gives the same clip, and asking for 0 gives the root.
    if (auto *known = static_cast<ScriptClip *>(level(number)))
        return known;
    // Made inside the map and filled there, because the clip below keeps a reference to it for as
    // long as the level exists.
    TimelineState &timeline = m_stage.levels[number];
    timeline.data = &emptyTimeline;
    timeline.movie = &m_movie;
    timeline.playing = false;
    auto clip = std::make_unique<ScriptClip>(*this, timeline, nullptr, nullptr);
    // A clip without a parent reports this number as its level, which would otherwise be 0, the
    // root's.
    clip->setLevel(number);
    ScriptClip *made = clip.get();
    m_owned.push_back(std::move(clip));
    m_clips.insert(&timeline, made);
    return made;
}

void ScriptHost::removeLevel(int number)
{
    const auto found = m_stage.levels.find(number);
    if (found == m_stage.levels.end())
        return;
    // The runner and the clips refer to the timeline by address, so both must let go before the
    // entry is erased.
    m_runner.forgetLevel(found->second);
    forget(found->second);
    m_stage.levels.erase(found);
}

std::vector<ScriptClip *> ScriptHost::levelsFromTop() const
{
    std::vector<ScriptClip *> levels;
    // The levels are walked from the highest number down and the root, lying beneath them, is
    // added last: levels 2 and 5 give 5, 2, root.
    for (auto it = m_stage.levels.rbegin(); it != m_stage.levels.rend(); ++it) {
        if (ScriptClip *clip = clipFor(it->second))
            levels.push_back(clip);
    }
    levels.push_back(m_root.get());
    return levels;
}

void ScriptHost::trace(const QString &text)
{
    if (m_onTrace)
        m_onTrace(text);
}

// Sorts a request into one of four kinds: variables, a level, a clip, or a page for the browser.
// Variables are tested first, because they may name a level as their target too and must not
// replace the movie in it.
void ScriptHost::getUrl(const QString &url, const QString &target, avm1::UrlMethod, bool loadTarget, bool loadVariables)
{
    // The program playing the movie takes no commands.
    if (FolderLoader::isHostCommand(url))
        return;
    if (loadVariables)
        return this->loadVariables(url, target);
    // A page opened in a level is loadMovieNum, an empty one unloadMovieNum.
    if (isLevelTarget(target)) {
        // The number follows the six characters of _level: _level12 gives 12.
        const int number = target.mid(6).toInt();
        if (url.isEmpty())
            m_loads.unload(static_cast<ScriptClip *>(level(number)));
        else
            m_loads.loadLevel(url, number);
        return;
    }
    // An empty address unloads the target, as it does for a level.
    if (loadTarget && url.isEmpty())
        return m_loads.unload(static_cast<ScriptClip *>(m_machine.resolveTarget(m_root.get(), target)));
    if (loadTarget) {
        m_loads.load(url, target);
        return;
    }
    const QUrl address(url, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    // Only http and https addresses are passed on, and only when someone listens; other schemes
    // and relative addresses are dropped.
    if (address.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && m_onUrl)
        m_onUrl(address.toString());
}

void ScriptHost::handOver(const QString &builtin)
{
    if (m_missingBuiltin.isEmpty())
        m_missingBuiltin = builtin;
}

// False means the loader did not take the address. The first one refused is remembered, and later
// ones do not replace it.
bool ScriptHost::loadFile(const QString &address, FolderLoader::Done done, qint64 largest)
{
    if (m_loader.load(address, std::move(done), largest))
        return true;
    if (m_networkAddress.isEmpty())
        m_networkAddress = address;
    return false;
}

QString ScriptHost::loadedText(const QByteArray &bytes) const
{
    // A byte order mark at the start decides the encoding. Without one, the movie's version
    // decides how the bytes are read.
    if (const auto encoding = QStringConverter::encodingForData(bytes))
        return QStringDecoder(*encoding, QStringConverter::Flag::ConvertInitialBom)(bytes);
    return avm1::decodeSwfText(bytes.constData(), bytes.size(), m_movie.swfVersion());
}

void ScriptHost::loadVariables(const QString &address, const QString &target)
{
    loadFile(address, [this, target](const FolderLoader::Loaded &loaded) {
        // The target is resolved when the file arrives, not when it is asked for, since the clip
        // may have been removed or replaced in the meantime.
        auto *clip = static_cast<ScriptClip *>(m_machine.resolveTarget(m_root.get(), target));
        if (!loaded.ok || !clip)
            return;
        // Kept because the data handlers may remove the clip, after which it can no longer be
        // asked for its timeline.
        TimelineState *timeline = &clip->timeline();
        builtins::decodeVariables(m_machine, m_machine.clipObject(clip), loadedText(loaded.bytes));
        runClipEvents(clip, ClipData);
        if (clipFor(*timeline) == clip)
            callHandler(clip, QStringLiteral("onData"));
    });
}

void ScriptHost::callMethod(avm1::Object *object, const QString &method, const avm1::Value &argument)
{
    const avm1::Value arguments[] = {argument};
    callMethod(object, method, avm1::Arguments(arguments));
}

void ScriptHost::callMethod(avm1::Object *object, const QString &method, avm1::Arguments arguments)
{
    if (halted() || !object)
        return;
    check(m_machine.callMethod(object, method, arguments));
}

// Names met only while playing, built from strings or reached through eval or []. A clip's methods
// count as its class's; of the global functions, the loading ones are a clip's methods too.
void ScriptHost::reachedUndefined(const QString &name, avm1::Clip *clip)
{
    // Only the first missing builtin is kept, so the search is skipped once there is one.
    const MissingBuiltin *builtin = m_missingBuiltin.isEmpty() ? findMissingBuiltin(name) : nullptr;
    if (!builtin)
        return;
    // The table holds a null owner for global names, which becomes an empty string for the
    // comparisons below.
    const QLatin1StringView owner(builtin->owner ? builtin->owner : "");
    // A name called without an object is looked up through the scope chain, which holds the timeline
    // and the clips of with blocks: a MovieClip method is reached that way too.
    const bool reached = clip ? owner == QLatin1String("MovieClip") || owner == QLatin1String("TextField") ||
                                    (owner.isEmpty() && name.front().isLower())
                              : owner.isEmpty() || owner == QLatin1String("MovieClip");
    // An ownerless name reached on a clip counts only when it begins in lower case, as functions
    // do and classes do not. A name owned by some other class is ignored on a clip, where it is
    // just an undefined member.
    if (reached)
        m_missingBuiltin = builtinName(*builtin);
}

void ScriptHost::reachedUnsupported(const QString &builtin)
{
    if (m_missingBuiltin.isEmpty())
        m_missingBuiltin = builtin;
}

// Picks the prototype by what the clip shows: button, text field, a class registered for its
// symbol, else the plain clip prototype. The root has no object and gets the plain one.
avm1::Object *ScriptHost::prototypeFor(avm1::Machine &, avm1::Clip *clip)
{
    auto *scriptClip = static_cast<ScriptClip *>(clip);
    if (scriptClip->object()) {
        const Movie &movie = scriptClip->movie();
        if (movie.buttons().count(scriptClip->object()->characterId))
            return m_buttonPrototype;
        if (movie.editTextOf(*scriptClip->object()))
            return m_textFieldPrototype;
        for (auto it = m_registered.constBegin(); it != m_registered.constEnd(); ++it) {
            // Character ids count within one movie, so the symbol is looked up in the movie that
            // names this clip's object. The same id in another movie is a different character.
            const auto id = exportedCharacter(it.key(), movie);
            if (id && *id == scriptClip->object()->characterId) {
                const avm1::Value prototype = m_machine.getMember(it.value(), QStringLiteral("prototype"));
                // A constructor whose prototype is not an object is passed over and the search
                // goes on.
                if (prototype.object())
                    return prototype.object();
            }
        }
    }
    return m_clipPrototype;
}

bool ScriptHost::registerClass(const QString &symbol, avm1::Object *constructor)
{
    // The symbol must be exported by the main movie or by one that was loaded; an unknown one is
    // refused and nothing is stored.
    if (!exportedCharacter(symbol, m_movie) && !m_loads.exports(symbol))
        return false;
    // A class of null takes the symbol's away.
    if (!constructor) {
        m_registered.remove(symbol);
        return true;
    }
    m_registered.insert(symbol, constructor);
    // The map holds a bare pointer, so the machine has to be told that the constructor is still in
    // use.
    m_machine.keepAlive(constructor);
    return true;
}

std::optional<quint16> ScriptHost::exportedCharacter(const QString &name, const Movie &movie)
{
    const auto found = movie.exports().find(name);
    if (found == movie.exports().end())
        return std::nullopt;
    return found->second;
}

void ScriptHost::initializing(TimelineState &timeline)
{
    ScriptClip *clip = clipFor(timeline);
    if (!clip || !clip->object())
        return;
    // The clip attach() makes is the first to initialize, ahead of those its first frame places.
    if (avm1::Object *init = std::exchange(m_attachInit, nullptr)) {
        // m_attachInit is already cleared here, so clips placed from now on, even by a setter run
        // in this loop, do not take the same values.
        avm1::Object *self = m_machine.clipObject(clip);
        for (const QString &name : m_machine.enumerableNames(init))
            m_machine.setMember(self, name, m_machine.getMember(init, name));
    }
    // Runs after the members are copied, so the initialize handlers can read them.
    runClipEvents(clip, ClipInitialize);
}

// The construct handlers run, then the constructor of the class registered for its symbol, if any:
// it becomes an instance of that class.
void ScriptHost::constructing(TimelineState &timeline)
{
    ScriptClip *clip = clipFor(timeline);
    if (!clip || !clip->object())
        return;
    runClipEvents(clip, ClipConstruct);
    // A construct handler may have removed the clip, and then there is nothing left to make an
    // instance of.
    if (clipFor(timeline) != clip || m_registered.isEmpty())
        return;
    for (auto it = m_registered.constBegin(); it != m_registered.constEnd(); ++it) {
        // A symbol this movie does not export gives an empty optional, which differs from every
        // id, so it is skipped as well.
        if (exportedCharacter(it.key(), clip->movie()) != clip->object()->characterId)
            continue;
        avm1::Object *self = m_machine.clipObject(clip);
        const avm1::Value prototype = m_machine.getMember(it.value(), QStringLiteral("prototype"));
        // Set before the constructor is called, so that it can already use the methods of its
        // class.
        if (prototype.object())
            self->setPrototype(prototype.object());
        // As `new` marks what it makes.
        self->define(QStringLiteral("__constructor__"), it.value(), avm1::DontEnum);
        if (m_movie.swfVersion() < 7)
            self->define(QStringLiteral("constructor"), it.value(), avm1::DontEnum);
        if (!halted())
            check(m_machine.call(it.value(), self, {}));
        // Only one class is applied. Leaving here also means the iterator is not used again after
        // the constructor, which may itself have registered or removed classes.
        return;
    }
}

// Places a character at a depth given in scripts' numbering; character 0 asks for an empty clip.
// Returns null without a parent, for a depth scripts may not use, for a character that is neither
// sprite nor button, and when nothing could be placed.
ScriptClip *ScriptHost::attach(ScriptClip *parent, quint16 characterId, const QString &name, int depth,
                               ClipEventHandlers clipActions, avm1::Object *init)
{
    if (!parent)
        return nullptr;
    const Movie &movie = *parent->timeline().movie;
    const bool attachable =
        characterId == 0 || movie.sprites().count(characterId) || movie.buttons().count(characterId);
    if (!isScriptDepth(depth) || !attachable)
        return nullptr;
    // From here on the depth is in the display list's numbering: a script's 0 is 16384.
    depth += scriptDepthOffset;
    TimelineState &timeline = parent->timeline();
    DisplayObject *object = nullptr;
    if (characterId == 0) {
        // Whatever sits at the depth goes first, through the runner, so that it is removed
        // properly and not just overwritten in the list.
        m_runner.removeDepth(timeline, depth);
        if (!m_runner.mayNestIn(timeline))
            return nullptr;
        DisplayObject empty;
        empty.name = name;
        empty.timeline = std::make_unique<TimelineState>();
        empty.timeline->data = &emptyTimeline;
        empty.timeline->movie = timeline.movie;
        empty.timeline->nesting = timeline.nesting + 1;
        // Serials give clipTimelines() its order, so a newer clip hears of events before older
        // ones.
        empty.timeline->serial = m_runner.nextSerial();
        // Points to the object inside the list; the local one has been moved from.
        object = &timeline.displayList.insert_or_assign(depth, std::move(empty)).first->second;
    } else {
        // Passed through a member because placing the character leads to initializing(), which
        // takes it, before placeCharacter() returns.
        m_attachInit = init;
        object = m_runner.placeCharacter(timeline, characterId, depth, name, std::move(clipActions));
        // Cleared in case no clip took it, or the next clip to initialize would get these values.
        m_attachInit = nullptr;
    }
    return object ? childClip(parent, *object) : nullptr;
}

ScriptClip *ScriptHost::createTextField(ScriptClip *parent, const QString &name, int depth, const QRect &box)
{
    // Depths out of range are moved to the nearest end, not refused: -20000 lands at 0 in the list
    // and 60000 at 65535.
    depth = std::clamp(depth, -scriptDepthOffset, 0xFFFF - scriptDepthOffset) + scriptDepthOffset;
    if (!parent)
        return nullptr;
    TimelineState &timeline = parent->timeline();
    m_runner.removeDepth(timeline, depth);
    if (!m_runner.mayNestIn(timeline))
        return nullptr;
    // No character defines this field, so it carries data of its own.
    auto data = std::make_shared<EditTextData>();
    // The box starts at 0, 0 and the matrix holds the position. A box at x 200 therefore reads _x
    // as 10.
    data->field.bounds = swf::Rect{0, box.width(), 0, box.height()};
    data->field.readOnly = true;
    data->field.height = 240;
    data->fontName = QStringLiteral("Times New Roman");
    DisplayObject field;
    field.name = name;
    field.matrix.translateX = box.x();
    field.matrix.translateY = box.y();
    field.field = std::move(data);
    giveStillTimeline(timeline, field);
    // Stored before the clip is made, because the clip must point to the object in the list and
    // not to the local one.
    DisplayObject &placed = timeline.displayList.insert_or_assign(depth, std::move(field)).first->second;
    ScriptClip *clip = childClip(parent, placed);
    m_fields.setUp(clip);
    m_focus.defineTabIndex(m_machine.clipObject(clip), FocusTracker::TabIndexStyle::Field);
    return clip;
}

void ScriptHost::attachBitmap(ScriptClip *parent, std::shared_ptr<const render::ScriptBitmap> bitmap, int depth,
                              bool smoothing)
{
    if (!parent || !bitmap || !isScriptDepth(depth))
        return;
    TimelineState &timeline = parent->timeline();
    const int at = depth + scriptDepthOffset;
    m_runner.removeDepth(timeline, at);
    // It gets neither a name nor a timeline, so scripts cannot reach it as a child; it can only be
    // replaced or removed by its depth.
    DisplayObject shown;
    shown.bitmap = std::move(bitmap);
    shown.smoothing = smoothing;
    timeline.displayList.insert_or_assign(at, std::move(shown));
}

// CloneSprite counts depths from the timeline's lowest: what duplicateMovieClip calls depth 0 is 16384.
void ScriptHost::cloneSprite(avm1::Clip *source, const QString &name, int depth)
{
    // Computed in 64 bits, as subtracting from a depth near INT_MIN would overflow an int. A
    // result held at INT_MIN is then refused by attach().
    duplicate(static_cast<ScriptClip *>(source), name,
              int(std::max<qint64>(qint64(depth) - scriptDepthOffset, INT_MIN)));
}

// Makes a new clip of the same character beside the source, then copies how the source looks. The
// root and levels have no object or parent and cannot be duplicated.
void ScriptHost::duplicate(ScriptClip *clip, const QString &name, int depth)
{
    if (!clip || !clip->object() || !clip->parentClip())
        return;
    // A copy, since attaching can remove the source: the depth asked for may be its own, or a
    // handler may take it away.
    const DisplayObject original = *clip->object();
    // The copy runs the clip events it copies as it is made.
    ScriptClip *copy = attach(clip->parentClip(), original.characterId, name, depth, original.clipActions);
    if (!copy || !copy->object())
        return;
    // Set after attaching, because the new object starts with values of its own.
    copy->object()->matrix = original.matrix;
    copy->object()->colorTransform = original.colorTransform;
    copy->object()->visible = original.visible;
    copy->object()->filters = original.filters;
    copy->object()->blendMode = original.blendMode;
}

void ScriptHost::removeSprite(avm1::Clip *clip)
{
    auto *scriptClip = static_cast<ScriptClip *>(clip);
    if (!scriptClip || !scriptClip->parentClip())
        return;
    // Flash removes only what scripts placed, at depths from 0 up.
    const int depth = scriptClip->depth();
    // The depth is in the list's numbering, where scripts' 0 is 16384. This also catches the -1 of
    // a clip its parent does not list.
    if (depth < scriptDepthOffset)
        return;
    // Must come before the removal, while the clip and what is inside it still exist.
    m_focus.dropWithin(scriptClip);
    m_runner.removeDepth(scriptClip->parentClip()->timeline(), depth);
}

void ScriptHost::swapDepths(ScriptClip *clip, int depth)
{
    if (!isScriptDepth(depth))
        return;
    depth += scriptDepthOffset;
    ScriptClip *parent = clip->parentClip();
    const int from = clip->depth();
    // The root has no depth to give up, and a clip already at the depth needs no change.
    if (!parent || from < 0 || from == depth)
        return;
    auto &list = parent->timeline().displayList;
    // Both nodes are taken out before either goes back: inserting under a key still in use would
    // fail and lose the object.
    auto mine = list.extract(from);
    auto theirs = list.extract(depth);
    mine.mapped().movedByScript = true;
    mine.key() = depth;
    list.insert(std::move(mine));
    // With nothing at the target depth the swap is a plain move.
    if (!theirs.empty()) {
        // What the swap displaces is the script's to place as much as what it moves.
        theirs.mapped().movedByScript = true;
        theirs.key() = from;
        list.insert(std::move(theirs));
    }
    // Node handles keep the objects where they were in memory: the handles stay valid.
}

// Runs the scripts of a frame on the clip without going there: the current frame and the display
// list stay as they are.
void ScriptHost::callFrame(avm1::Clip *clip, const QString &frame)
{
    auto *scriptClip = static_cast<ScriptClip *>(clip);
    if (!scriptClip)
        return;
    const TimelineData &data = *scriptClip->timeline().data;
    bool isNumber = false;
    // A number is tried first, so "5" means frame 5 even if some frame is labelled 5.
    int number = frame.toInt(&isNumber);
    if (!isNumber) {
        const auto labelled = data.frameOfLabel(frame);
        if (!labelled)
            return;
        number = *labelled;
    }
    // Frames count from 1, and the list is indexed with one less, so 0 must not get through.
    if (number < 1 || number > data.frameCount())
        return;
    for (const FrameAction &action : data.frames[number - 1].actions) {
        if (action.kind == FrameAction::Kind::Script)
            run(action.code, scriptClip);
    }
}

void ScriptHost::startDrag(avm1::Clip *clip, bool lockCenter, const double *constraint)
{
    m_input.startDrag(static_cast<ScriptClip *>(clip), lockCenter, constraint);
}

// Like the other input calls below, it first lets the input tracker handle the event and then
// calls finishInput(), so that the effects show without waiting for the next frame.
void ScriptHost::mouseMove(const QPointF &stageTwips)
{
    m_input.mouseMove(stageTwips);
    finishInput();
}

void ScriptHost::mousePress()
{
    m_input.mousePress();
    finishInput();
}

void ScriptHost::mouseRelease()
{
    m_input.mouseRelease();
    finishInput();
}

void ScriptHost::mouseLeave()
{
    m_input.mouseLeave();
    finishInput();
}

void ScriptHost::keyPress(int keyCode, int ascii)
{
    m_input.keyPress(keyCode, ascii);
    finishInput();
}

void ScriptHost::keyRelease(int keyCode, int ascii)
{
    m_input.keyRelease(keyCode, ascii);
    finishInput();
}

void ScriptHost::typeText(const QString &text)
{
    m_input.typeText(text);
    finishInput();
}

void ScriptHost::windowFocusLost()
{
    m_focus.windowLost();
    finishInput();
}

// Settles what an input event set off. The queued actions run first, as they may change what the
// pending roll over meets. The text fields come last, and even when halted, so that they show the
// final values.
void ScriptHost::finishInput()
{
    m_runner.runQueuedActions();
    if (!halted())
        m_focus.runPendingRollOver();
    updateTextFields();
}

// Returns timelines and not clips, so that a caller running handlers can check with clipFor()
// whether each clip still exists.
std::vector<TimelineState *> ScriptHost::clipTimelines() const
{
    std::vector<TimelineState *> timelines;
    for (auto it = m_clips.constBegin(); it != m_clips.constEnd(); ++it)
        timelines.push_back(it.key());
    // Flash's order of clip events: the newest clip first, the root last.
    std::sort(timelines.begin(), timelines.end(), [](const TimelineState *a, const TimelineState *b) {
        // Serials 0, 3 and 7 come out as 7, 3, 0. Equal serials are ordered by address, so the
        // result does not depend on how the map happens to list them.
        return a->serial != b->serial ? a->serial > b->serial : a < b;
    });
    return timelines;
}

// Sends an event to each clip on the stage, as clip events and as a method call. An empty method
// name sends the clip events alone.
void ScriptHost::broadcastToClips(const QString &method, quint32 event, int keyCode)
{
    // The handlers may remove clips: each is found again by its timeline.
    for (TimelineState *timeline : clipTimelines()) {
        // Null when a handler earlier in this loop has removed the clip.
        ScriptClip *clip = clipFor(*timeline);
        if (!clip)
            continue;
        runClipEvents(clip, event, keyCode);
        // Buttons and text fields hear of the mouse only through listeners.
        const bool movieClip =
            !clip->object() || (!m_movie.buttons().count(clip->object()->characterId) && !clip->isTextField());
        if (!method.isEmpty() && movieClip && clipFor(*timeline) == clip)
            callHandler(clip, method);
    }
}

void ScriptHost::broadcast(const QString &broadcaster, const QString &method, avm1::Arguments arguments)
{
    if (halted())
        return;
    // Looked up by name each time, so an object that a script puts in the broadcaster's place is
    // the one used.
    avm1::Object *owner = m_machine.getMember(m_machine.global(), broadcaster).object();
    if (!owner)
        return;
    auto *list = m_machine.getMember(owner, QStringLiteral("_listeners")).object();
    if (!list || list->kind() != avm1::Object::Kind::Array)
        return;
    // Copied, because a listener may add or remove listeners while it is being called.
    const std::vector<avm1::Value> listeners = static_cast<avm1::ArrayObject *>(list)->dense();
    for (const avm1::Value &listener : listeners) {
        // Checked for each listener, since the one before may have halted the host.
        if (listener.object() && !halted() && !m_machine.unwinding())
            check(m_machine.callMethod(listener.object(), method, arguments));
    }
}

void ScriptHost::installBuiltins()
{
    // The order of the installs matters: the clip prototype comes first because the filters,
    // transform and bitmap builtins take it, and the geom classes precede the two that use them.
    m_clipPrototype = builtins::installMovieClip(m_machine, *this);
    m_focus.defineTabIndex(m_clipPrototype, FocusTracker::TabIndexStyle::Clip);
    // Movies below version 8 do not get the filters at all.
    if (m_movie.swfVersion() >= 8)
        builtins::installFilters(m_machine, m_clipPrototype);
    m_buttonPrototype = builtins::installButton(m_machine);
    builtins::installStage(m_machine, m_movie);
    builtins::installKey(m_machine, *this);
    builtins::installMouse(m_machine, *this);
    builtins::installSound(m_machine, *this);
    builtins::installColor(m_machine, *this);
    builtins::GeomClasses geom = builtins::installGeom(m_machine);
    builtins::installTransform(m_machine, m_clipPrototype, geom);
    builtins::installBitmapData(m_machine, *this, m_clipPrototype, geom);
    builtins::installSystem(m_machine, m_movie);
    builtins::installAccessibility(m_machine);
    builtins::installSharedObject(m_machine);
    builtins::installExternalInterface(m_machine);
    // The player's version as _level0 holds it for scripts of every version.
    const avm1::Value version =
        m_machine.getMember(m_machine.getMember(m_machine.getMember(m_machine.global(), QStringLiteral("System")),
                                                QStringLiteral("capabilities")),
                            QStringLiteral("version"));
    // Can only be read once installSystem() has run. DontEnum keeps it out of for..in loops over
    // the root.
    m_machine.clipObject(m_root.get())->define(QStringLiteral("$version"), version, avm1::PropertyFlag::DontEnum);
    builtins::installContextMenu(m_machine);
    m_textFieldPrototype = builtins::installTextField(m_machine, *this);
    builtins::installTextFormat(m_machine, *this);
    builtins::installSelection(m_machine, *this);
    builtins::installLoadVars(m_machine, *this);
    builtins::installMovieClipLoader(m_machine, *this);
}

} // namespace playback
