#include "player/defaultengine.h"

#include "playback/moviefile.h"
#include "player/enginechoice.h"
#include "player/nativeengine.h"
#include "player/ruffleprocessengine.h"

namespace player {

namespace {

EngineFactory &chosenRuffle()
{
    static EngineFactory factory;
    return factory;
}

} // namespace

void setRuffleFactory(EngineFactory factory) { chosenRuffle() = std::move(factory); }

std::unique_ptr<PlayerEngine> createDefaultEngine(QWidget *parent)
{
    return std::make_unique<ChoosingEngine>(
        parent,
        [](QWidget *area, const QString &moviePath, playback::EngineFailure *why) {
            return NativeEngine::open(area, moviePath, why);
        },
        [factory = chosenRuffle()](QWidget *area) -> std::unique_ptr<PlayerEngine> {
            if (factory)
                return factory(area);
            return std::make_unique<RuffleProcessEngine>(area);
        });
}

void preparePlay(const QString &moviePath)
{
    if (!chosenRuffle() && !playback::loadMovieFile(moviePath).movie)
        warmEngineProcess();
}

void forgetPlay() { dropWarmEngineProcess(); }

} // namespace player
