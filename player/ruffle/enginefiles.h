#pragma once

#include <QString>
#include <QStringList>

namespace player {

// The folder holding the engine's files; by default "ruffle" beside the executable.
QString engineFolder();
void setEngineFolder(const QString &folder);

// The engine files the page may load, by name; nothing else in the engine folder is served.
const QStringList &engineFileNames();

// The engine files that are not in the engine folder, by name.
QStringList missingEngineFiles();

} // namespace player
