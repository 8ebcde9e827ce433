#include "bench/askforruffle.h"

#include "player/ruffle/ruffleprocessengine.h"

#include <memory>

namespace bench {

player::EngineSetup ruffleOutright()
{
    const player::EngineProcessPlace place{QStringLiteral(ZAFREL_COURSE_DIR "/zafrel-motorweb"),
                                           QStringLiteral(ZAFREL_COURSE_DIR "/ruffle")};
    return {[place](QWidget *area) { return std::make_unique<player::RuffleProcessEngine>(area, place); },
            {},
            place.program,
            place.engineFolder};
}

} // namespace bench
