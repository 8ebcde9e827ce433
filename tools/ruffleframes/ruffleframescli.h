#pragma once

#include "tools/ruffleframes/options.h"

#include <QStringList>

class QTextStream;

// ruffleframes: writes chosen frames of a movie as Ruffle shows them, one PNG each.
namespace ruffleframescli {

enum ExitCode { Done = 0, EngineRefused = 1, BadUsage = 2 };

// The whole command: parses, renders, writes traces to out and any error to err, returns the exit code.
int run(const QStringList &arguments, QTextStream &out, QTextStream &err);

} // namespace ruffleframescli
