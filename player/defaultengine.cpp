/*
 * Fills in what an EngineSetup leaves empty and builds the player's engine from it. Unless the
 * setup brings its own `factory`, a native opener and a Ruffle factory go together into a
 * ChoosingEngine. preparePlay() starts processes ahead with the same program and folder that
 * createEngine() works out, so that the later play can match them.
 */
#include "player/defaultengine.h"

#include "player/enginechoice.h"
#include "player/motor/motorengine.h"
#include "player/process/endingprocess.h"
#include "player/ruffle/ruffleprocessengine.h"

namespace player {

namespace {

EngineProcessPlace processPlace(const EngineSetup &setup) { return {setup.engineProgram, setup.engineFolder}; }

QString motorProgram(const EngineSetup &setup)
{
    return engineProgram(setup.nativeProgram, QStringLiteral("zafrel-motor"));
}

} // namespace

std::unique_ptr<PlayerEngine> createEngine(QWidget *parent, const EngineSetup &setup)
{
    if (setup.factory)
        return setup.factory(parent);
    // The default functions capture values worked out now, not `setup` itself: ChoosingEngine
    // keeps them after this call, when the reference may be gone.
    EngineFactory ruffle = setup.ruffleFactory;
    if (!ruffle)
        ruffle = [place = processPlace(setup)](QWidget *area) {
            return std::make_unique<RuffleProcessEngine>(area, place);
        };
    NativeOpener native = setup.nativeOpener;
    if (!native)
        native = [program = motorProgram(setup)](QWidget *area, const QString &moviePath,
                                                 playback::EngineFailure *why) {
            return MotorEngine::open(area, program, moviePath, why);
        };
    return std::make_unique<ChoosingEngine>(parent, std::move(native), std::move(ruffle));
}

void preparePlay(const QString &moviePath, const EngineSetup &setup)
{
    // Only the default opener takes the warmed motor process, and createEngine() does not install
    // it when either of these is set.
    if (setup.factory || setup.nativeOpener)
        return;
    // `setup` is copied into the callback, which can run after this function has returned.
    warmMotorProcess(motorProgram(setup), moviePath, [setup] {
        if (!setup.ruffleFactory)
            warmEngineProcess(processPlace(setup));
    });
}

void forgetPlay()
{
    dropWarmEngineProcess();
    dropWarmMotorProcess();
}

} // namespace player
