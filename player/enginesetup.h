#pragma once

#include "player/playerengine.h"

#include <QString>

namespace player {

// How a player window brings up its engine. A field left empty means the program's own way.
struct EngineSetup
{
    // Makes every engine; empty: the engine that chooses per movie, ours when it plays the whole
    // movie and Ruffle otherwise.
    EngineFactory factory;
    // Makes that engine's Ruffle; empty: Ruffle in the engine process.
    EngineFactory ruffleFactory;
    // The engine process's program; empty: "zafrel-motorweb" where the helper programs are.
    QString engineProgram;
    // The folder of Ruffle's files; empty: "ruffle" beside the executable.
    QString engineFolder;
};

} // namespace player
