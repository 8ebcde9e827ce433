#include "player/defaultengine.h"

#include "playback/moviefile.h"
#include "player/enginechoice.h"
#include "player/native/nativeengine.h"
#include "player/ruffle/ruffleprocessengine.h"

namespace player {

namespace {

EngineFactory &chosenFactory()
{
    static EngineFactory factory;
    return factory;
}

EngineFactory &chosenRuffle()
{
    static EngineFactory factory;
    return factory;
}

} // namespace

void setEngineFactory(EngineFactory factory) { chosenFactory() = std::move(factory); }

void setRuffleFactory(EngineFactory factory) { chosenRuffle() = std::move(factory); }

std::unique_ptr<PlayerEngine> createEngine(QWidget *parent)
{
    if (chosenFactory())
        return chosenFactory()(parent);
    return std::make_unique<ChoosingEngine>(
        parent, [](QWidget *area, const QString &moviePath) { return NativeEngine::open(area, moviePath); },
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
