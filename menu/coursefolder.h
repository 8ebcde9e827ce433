#pragma once

#include <QByteArray>
#include <QString>

// The program folder and the files that lie directly in it. The launcher and the
// zafrel-contenido tool share these rules, so both call a file missing in the same cases.
namespace coursefolder {

// The folder of the running executable, up to and including its trailing separator; empty when
// its path cannot be held as text (a name that is not UTF-8, say), so that no file is ever looked
// for in another folder than the program's own.
QString programFolder();

// The folder of the executable at the given path as the system spells it, with its trailing
// separator; empty unless the path is absolute and reads back to the same bytes.
QString folderOfExecutable(const QByteArray &executablePath);

// The program folder for a message, also when programFolder() is empty: bytes that are not
// UTF-8 show as the replacement character.
QString programFolderForDisplay();

// The folder, a separator unless it already ends with one, and the file name; nothing is
// normalised, so the root folder "/" gives "/name".
QString joinPath(const QString &folder, const QString &fileName);

// True exactly when the path names something whose attributes can be read and that is not a
// folder. Any failure to read them counts as no file.
bool fileExists(const QString &path);

} // namespace coursefolder
