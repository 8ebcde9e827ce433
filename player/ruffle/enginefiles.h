#pragma once

#include <QString>
#include <QStringList>

namespace player {

// The folder holding the engine's files: the chosen one, or when none is chosen "ruffle" beside the
// executable.
QString engineFolder(const QString &chosen = {});

// The engine files the page may load, by name; nothing else in the engine folder is served.
const QStringList &engineFileNames();

// The engine files that are not in the folder, by name.
QStringList missingEngineFiles(const QString &folder);

// Throws Error, naming the folder and the files it lacks, unless every engine file is there.
void requireEngineFiles(const QString &folder);

} // namespace player
