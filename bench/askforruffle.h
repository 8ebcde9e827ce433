#pragma once

#include "player/enginesetup.h"

// The benchmarks' movies are ones our own engine plays; for the figures beside it, Ruffle is asked
// for outright, run as the launcher runs it for the movies it leaves to Ruffle: in its engine
// process, from the build's course folder.
namespace bench {

player::EngineSetup ruffleOutright();

} // namespace bench
