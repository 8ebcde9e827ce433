#include "bench/askforruffle.h"

#include "player/defaultengine.h"
#include "player/ruffle/enginefiles.h"
#include "player/ruffle/ruffleprocessengine.h"

#include <memory>

namespace bench {

void askForRuffle()
{
    player::setEngineFolder(QStringLiteral(ZAFREL_COURSE_DIR "/ruffle"));
    player::setEngineProgram(QStringLiteral(ZAFREL_COURSE_DIR "/zafrel-motorweb"));
    player::setEngineFactory([](QWidget *area) { return std::make_unique<player::RuffleProcessEngine>(area); });
}

} // namespace bench
