#pragma once

#include "playback/classification.h"
#include "playback/timelinedata.h"
#include "swf/action.h"
#include "swf/movie.h"
#include "swf/tagcode.h"

#include <optional>
#include <span>

namespace playback {

class MovieBuilder;

// One row per tag kind the engine handles: how a tag of that kind is loaded, and what `classify`
// inspects inside it (null: the kind alone decides). Tags the format does not define (recorder
// markers) are skipped by both; every other tag kind missing here makes a movie Ruffle's.
struct TagSupport
{
    swf::TagCode code = swf::TagCode::End;
    void (*load)(MovieBuilder &builder, const swf::Tag &tag) = nullptr;
    void (*inspect)(const swf::Tag &tag, Classification &result) = nullptr;
};

const TagSupport *findTagSupport(quint16 rawCode);

// The frame actions the engine runs; End has no action of its own.
struct ActionSupport
{
    swf::ActionCode code = swf::ActionCode::End;
    std::optional<FrameAction::Kind> kind;
};

std::span<const ActionSupport> actionSupport();
const ActionSupport *findActionSupport(quint8 rawCode);

// A Flash built-in the engine does not do. Classes and global functions refuse by their name alone;
// a member only where its owner is named too, since `load`, `send` or `clear` are as likely a
// movie's own names.
struct MissingBuiltin
{
    const char *name = nullptr;
    const char *owner = nullptr; // class or package; the last part of a dotted package is what scripts name
};

std::span<const MissingBuiltin> missingBuiltins();
// The row of that name, or null; a name that is several members' takes the first.
const MissingBuiltin *findMissingBuiltin(const QString &name);
// A getURL target that is a level, the way loadMovieNum and unloadMovieNum are written: "_level1",
// or "_level" and a number added together.
bool isLevelTarget(const QString &target);
// "LoadVars", "Sound.loadSound", "flash.geom.Point".
QString builtinName(const MissingBuiltin &builtin);

// Walks every tag of the movie, sprites included, through the same table the loader dispatches on.
Classification classify(const swf::Movie &movie);

} // namespace playback
