#include "player/defaultengine.h"

#include "player/enginechoice.h"
#include "player/nativeengine.h"
#include "player/ruffleengine.h"

namespace player {

std::unique_ptr<PlayerEngine> createDefaultEngine(QWidget *parent)
{
    return std::make_unique<ChoosingEngine>(
        parent, [](QWidget *area, const QString &moviePath) { return NativeEngine::open(area, moviePath); },
        [](QWidget *area) { return std::make_unique<RuffleEngine>(area); });
}

} // namespace player
