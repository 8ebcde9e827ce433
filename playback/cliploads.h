#pragma once

#include "avm1/value.h"
#include "playback/folderloader.h"

#include <QString>

#include <memory>
#include <vector>

namespace avm1 {
class Object;
}

namespace playback {

class Movie;
class ScriptClip;
class ScriptHost;

// loadMovie, unloadMovie and MovieClipLoader: a movie beside the main one shown in a clip in place
// of what the clip showed. The file arrives between frames, like every load; then the clip starts
// the movie's first frame, in the loading movie's frame rate. A movie the engine would not play
// alone, or one with sound or video, leaves the whole movie to another engine.
class ClipLoads final
{
public:
    explicit ClipLoads(ScriptHost &host) : m_host(host) {}

    // The clip at the full path `target`. `loader`, a MovieClipLoader, hears onLoadStart,
    // onLoadProgress, onLoadComplete and onLoadInit, or onLoadError; a query in the address sets
    // variables of the loaded movie's root before its first frame. False, and nothing heard, for a
    // network address.
    bool load(const QString &address, const QString &target, avm1::Object *loader = nullptr);
    // loadMovieNum: the same into _levelN, which the load makes; one into _level0 would replace the
    // main movie and leaves it to another engine.
    bool loadLevel(const QString &address, int level, avm1::Object *loader = nullptr);
    // The clip's unload events run, then it shows nothing and has no frames; a level goes.
    void unload(ScriptClip *clip);

    // A script that loads without end fails its loads past this many movies.
    static constexpr int maxMovies = 64;
    // Whether a movie loaded until now exports that name.
    bool exports(const QString &symbol) const;

private:
    struct Request
    {
        QString address;
        QString target;
        int level = -1; // a level's number instead of a target
        avm1::Object *loader = nullptr;
    };

    bool queue(const Request &request);

    void arrive(const Request &request, const FolderLoader::Loaded &loaded);
    void notify(avm1::Object *loader, const QString &event, ScriptClip *clip,
                const std::vector<avm1::Value> &more = {});

    ScriptHost &m_host;
    // The movies shown now or before: the stage and its snapshots point into them.
    std::vector<std::shared_ptr<const Movie>> m_movies;
};

} // namespace playback
