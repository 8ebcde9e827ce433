#pragma once

#include <QString>

// The program folder and the files that lie directly in it. The launcher and the
// zafrel-contenido tool share these rules, so both call a file missing in the same cases.
namespace coursefolder {

// The folder of the running executable, up to and including its trailing separator.
QString programFolder();

// The folder, a separator unless it already ends with one, and the file name; nothing is
// normalised, so the root folder "/" gives "/name".
QString joinPath(const QString &folder, const QString &fileName);

// True exactly when the path names something whose attributes can be read and that is not a
// folder. Any failure to read them counts as no file.
bool fileExists(const QString &path);

} // namespace coursefolder
