#pragma once

#include <QString>

#include <optional>

namespace startoptions {

// When the first argument is --help or --version, prints the usage or "<program> <version>" on
// standard output and gives the exit code; otherwise gives nothing and the program goes on. Call
// before the application object: the string table is read through a core application of its own.
std::optional<int> answerInfoRequest(const QString &firstArgument, const QString &program, QString (*usage)());

} // namespace startoptions
