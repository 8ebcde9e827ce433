#pragma once

#include <QString>

#include <memory>

class QProcess;

namespace player {

// Tells an engine process to end by closing its input, and keeps it until it has: killed when it
// takes too long, waited for when the application goes first. Nothing it does from now on is heard.
void endProcess(std::unique_ptr<QProcess> process);

// The engine program `given`, or when empty the one called `name` beside the executable; empty when
// the executable's path is not valid text, never another program in its place.
QString engineProgram(const QString &given, const QString &name);

} // namespace player
