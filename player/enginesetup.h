#pragma once

#include "player/playerengine.h"

#include <QString>

namespace player {

// Opens our engine for a movie; null when it does not play all of it, and then `why` says why.
using NativeOpener = std::function<std::unique_ptr<PlayerEngine>(QWidget *parent, const QString &moviePath,
                                                                 playback::EngineFailure *why)>;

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
    // Opens that engine's own; empty: ours in a process of its own.
    NativeOpener nativeOpener;
    // Our engine process's program; empty: "zafrel-motor" beside the executable.
    QString nativeProgram;
};

} // namespace player
