/*
 * Builds the engine setups the benchmarks compare. Both setups of our own engine share one base of
 * program paths under the build's course folder; the in-process one adds an opener to it, while
 * the Ruffle one supplies its own engine factory.
 */
#include "bench/askforruffle.h"

#include "playback/moviefile.h"
#include "player/native/nativeengine.h"
#include "player/ruffle/ruffleprocessengine.h"

#include <memory>

namespace bench {

player::EngineSetup ruffleOutright()
{
    const player::EngineProcessPlace place{QStringLiteral(ZAFREL_COURSE_DIR "/zafrel-motorweb"),
                                           QStringLiteral(ZAFREL_COURSE_DIR "/ruffle")};
    // The lambda holds its own copy of place, since it can be called after this function has
    // returned.
    return {[place](QWidget *area) { return std::make_unique<player::RuffleProcessEngine>(area, place); },
            {},
            place.program,
            place.engineFolder,
            {},
            {}};
}

player::EngineSetup ourEngineHere()
{
    player::EngineSetup setup = ourEngineProcess();
    setup.nativeOpener = [](QWidget *parent, const QString &moviePath, playback::EngineFailure *why) {
        return player::NativeEngine::open(parent, playback::loadMovieFile(moviePath), why);
    };
    return setup;
}

player::EngineSetup ourEngineProcess()
{
    player::EngineSetup setup;
    setup.engineProgram = QStringLiteral(ZAFREL_COURSE_DIR "/zafrel-motorweb");
    setup.engineFolder = QStringLiteral(ZAFREL_COURSE_DIR "/ruffle");
    setup.nativeProgram = QStringLiteral(ZAFREL_COURSE_DIR "/zafrel-motor");
    return setup;
}

} // namespace bench
