#pragma once

#include "player/enginesetup.h"

// The benchmarks' movies are ones our own engine plays; for the figures beside it, Ruffle is asked
// for outright, run as the launcher runs it for the movies it leaves to Ruffle: in its engine
// process, from the build's course folder.
namespace bench {

player::EngineSetup ruffleOutright();

// Our engine in the benchmark's own process, its view within reach, as the figures before it had
// a process of its own.
player::EngineSetup ourEngineHere();
// Our engine as the launcher runs it: in its process, from the build's course folder.
player::EngineSetup ourEngineProcess();

} // namespace bench
