/*
 * Loads further movies into clips or levels and unloads them again. A request is queued with the
 * host, and arrive takes over when the file is there: it finds the clip, decides between an error,
 * handing over to another engine and playing the movie, then swaps the clip's content. Scripts run
 * at several points on the way, as listeners, unload handlers and first-frame actions, so the code
 * asks the host again whether the clip still exists before it goes on.
 */
#include "playback/cliploads.h"

#include "avm1/machine.h"
#include "playback/builtins.h"
#include "playback/movie.h"
#include "playback/scriptclip.h"
#include "playback/scripthost.h"

#include <algorithm>

namespace playback {

namespace {

// The empty content given to unloaded clips. At namespace scope it outlasts the timelines that are
// switched to it.
const TimelineData unloadedTimeline;

// Flash loads JPEG, PNG and GIF pictures into clips too; the engine leaves those to another.
bool isPicture(const QByteArray &bytes)
{
    return bytes.startsWith("\xFF\xD8") || bytes.startsWith("\x89PNG") || bytes.startsWith("GIF8");
}

// What the engine plays of a movie in a clip: all but its sounds and videos, which the mixer and
// the video pictures know of the main movie alone.
bool playsInClip(const Movie &movie)
{
    return movie.sounds().empty() && movie.videos().empty() && !movie.hasStreamSound();
}

QString queryOf(const QString &address)
{
    // For a.swf?x=1&y=2#top the mark is at 5 and the fragment at 13, so 13 - 5 - 1 = 7 characters
    // are taken: x=1&y=2. Without a fragment the length -1 takes everything to the end.
    const qsizetype mark = address.indexOf(u'?');
    if (mark < 0)
        return {};
    const qsizetype fragment = address.indexOf(u'#', mark);
    return address.mid(mark + 1, fragment < 0 ? -1 : fragment - mark - 1);
}

} // namespace

bool ClipLoads::load(const QString &address, const QString &target, avm1::Object *loader)
{
    return queue({address, target, -1, loader});
}

bool ClipLoads::loadLevel(const QString &address, int level, avm1::Object *loader)
{
    return queue({address, QString(), level, loader});
}

bool ClipLoads::queue(const Request &request)
{
    avm1::Object *loader = request.loader;
    const bool queued = m_host.loadFile(
        request.address,
        [this, request](const FolderLoader::Loaded &loaded) {
            if (request.loader)
                m_host.machine().release(request.loader);
            arrive(request, loaded);
        },
        FolderLoader::largestMovieBytes);
    // Until the file arrives, the pending request may be all that refers to the loader, so it is
    // held against collection. The callback's release is the counterpart, which is why a load that
    // was not queued must not hold it.
    if (queued && loader)
        m_host.machine().keepAlive(loader);
    return queued;
}

void ClipLoads::arrive(const Request &request, const FolderLoader::Loaded &loaded)
{
    avm1::Machine &machine = m_host.machine();
    const bool toLevel = request.level >= 0;
    // The target is looked up on arrival and not when the script asked, so the load goes to
    // whatever clip has that path by now.
    auto *clip = static_cast<ScriptClip *>(toLevel ? m_host.level(request.level)
                                                   : machine.resolveTarget(m_host.root(), request.target));
    // A missing level is allowed because it is made further down; a missing target clip ends the
    // load without any event.
    if (!clip && !toLevel)
        return;
    // m_movies counts every movie accepted so far, also those no longer shown, so the 65th load
    // fails even if earlier ones were unloaded.
    if (!loaded.ok || m_movies.size() >= std::size_t(maxMovies))
        return notify(request.loader, QStringLiteral("onLoadError"), clip, {QStringLiteral("URLNotFound"), 0});
    const LoadResult result = Movie::load(loaded.bytes, m_host.movie().folder());
    const bool unreadable = !result.movie && result.failure && result.failure->kind == EngineFailure::Kind::Unreadable;
    if (unreadable && !isPicture(loaded.bytes))
        return notify(request.loader, QStringLiteral("onLoadError"), clip, {QStringLiteral("LoadNeverCompleted"), 0});
    // Another engine replaces the main movie, or plays what this one cannot.
    const bool replacesMain = toLevel ? request.level == 0 : !clip->parentClip() && clip->level() == 0;
    if (!result.movie || !playsInClip(*result.movie) || replacesMain)
        return m_host.handOver(toLevel ? QStringLiteral("loadMovieNum") : QStringLiteral("loadMovie"));
    // Made only after every refusal above, so a failed load leaves no empty level behind.
    if (!clip)
        clip = m_host.makeLevel(request.level);

    const std::shared_ptr<const Movie> &movie = m_movies.emplace_back(result.movie);
    // The file is already complete, so progress is reported once, with loaded and total bytes
    // equal.
    const double size = double(movie->fileSize());
    notify(request.loader, QStringLiteral("onLoadStart"), clip);
    notify(request.loader, QStringLiteral("onLoadProgress"), clip, {size, size});
    notify(request.loader, QStringLiteral("onLoadComplete"), clip, {0});
    // The listeners may have removed the clip, and its old content's unload handlers may too.
    TimelineState *timeline = &clip->timeline();
    if (m_host.clipFor(*timeline) == clip)
        m_host.clipUnloading(*timeline);
    if (m_host.clipFor(*timeline) != clip)
        return;
    builtins::decodeVariables(machine, machine.clipObject(clip), queryOf(request.address));
    m_host.runner().replaceContent(*timeline, movie->rootTimeline(), *movie);
    // Runs the new movie's queued first-frame scripts now, so that onLoadInit listeners find what
    // those scripts have set up. They may also remove the clip, hence the check after them.
    m_host.runner().runQueuedActions();
    if (m_host.clipFor(*timeline) == clip)
        notify(request.loader, QStringLiteral("onLoadInit"), clip);
}

void ClipLoads::unload(ScriptClip *clip)
{
    if (!clip)
        return;
    // Read before the unload events, whose scripts may remove the clip. Zero is the main movie,
    // above zero a level of its own, and below zero a clip that is not a level.
    const int level = clip->level();
    if (level == 0)
        return m_host.handOver(QStringLiteral("unloadMovieNum"));
    TimelineState *timeline = &clip->timeline();
    m_host.clipUnloading(*timeline);
    if (level > 0)
        m_host.removeLevel(level);
    else if (m_host.clipFor(*timeline) == clip)
        m_host.runner().replaceContent(*timeline, unloadedTimeline, *timeline->movie);
}

bool ClipLoads::exports(const QString &symbol) const
{
    return std::any_of(m_movies.begin(), m_movies.end(),
                       [&symbol](const auto &movie) { return movie->exports().count(symbol) > 0; });
}

void ClipLoads::notify(avm1::Object *loader, const QString &event, ScriptClip *clip,
                       const std::vector<avm1::Value> &more)
{
    if (!loader || !clip)
        return;
    // The listener call carries the event name, the clip and then the extras, for instance
    // onLoadProgress, clip, 5000, 5000. Plain loadMovie calls have no loader and so send nothing.
    std::vector<avm1::Value> arguments{event, m_host.machine().clipObject(clip)};
    arguments.insert(arguments.end(), more.begin(), more.end());
    m_host.callMethod(loader, QStringLiteral("broadcastMessage"), arguments);
}

} // namespace playback
