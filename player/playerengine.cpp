/*
 * Makes playback engines through one replaceable, process-wide factory, or the default engine
 * while none is set.
 */
#include "player/playerengine.h"

#include "player/defaultengine.h"

namespace player {

namespace {

EngineFactory &chosenFactory()
{
    // Constructed on first use, so even static initialisers can set it.
    static EngineFactory factory;
    return factory;
}

} // namespace

void setEngineFactory(EngineFactory factory) { chosenFactory() = std::move(factory); }

std::unique_ptr<PlayerEngine> createEngine(QWidget *parent)
{
    if (chosenFactory())
        return chosenFactory()(parent);
    return createDefaultEngine(parent);
}

} // namespace player
