#include "player/defaultengine.h"

#include "player/enginechoice.h"
#include "player/native/keptload.h"
#include "player/native/nativeengine.h"
#include "player/ruffle/ruffleprocessengine.h"

namespace player {

namespace {

EngineProcessPlace processPlace(const EngineSetup &setup) { return {setup.engineProgram, setup.engineFolder}; }

// The movie read while the pointer rested on its link, for the play that follows.
KeptLoad &preparedLoad()
{
    static KeptLoad load;
    return load;
}

} // namespace

std::unique_ptr<PlayerEngine> createEngine(QWidget *parent, const EngineSetup &setup)
{
    if (setup.factory)
        return setup.factory(parent);
    EngineFactory ruffle = setup.ruffleFactory;
    if (!ruffle)
        ruffle = [place = processPlace(setup)](QWidget *area) {
            return std::make_unique<RuffleProcessEngine>(area, place);
        };
    return std::make_unique<ChoosingEngine>(
        parent,
        [](QWidget *area, const QString &moviePath, playback::EngineFailure *why) {
            return NativeEngine::open(area, preparedLoad().take(moviePath), why);
        },
        std::move(ruffle));
}

void preparePlay(const QString &moviePath, const EngineSetup &setup)
{
    if (setup.factory)
        return;
    if (!preparedLoad().keep(moviePath).movie && !setup.ruffleFactory)
        warmEngineProcess(processPlace(setup));
}

void forgetPlay()
{
    dropWarmEngineProcess();
    preparedLoad().forget();
}

} // namespace player
