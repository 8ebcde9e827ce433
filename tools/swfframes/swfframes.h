#pragma once

#include <QStringList>

class QTextStream;

// swfframes: renders chosen frames of a movie into PNG files with the native engine or Ruffle, the
// tool that compares the two.
namespace swfframes {

enum ExitCode { Rendered = 0, EngineRefused = 1, BadUsage = 2 };

int run(const QStringList &arguments, QTextStream &out, QTextStream &err);

} // namespace swfframes
