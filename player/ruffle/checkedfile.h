#pragma once

#include <QFile>
#include <QString>

#include <memory>

namespace player {

// Opens a file that has been checked by its canonical path, and keeps it only when the open file is
// that very file: a regular file the kernel names by exactly that path. Whatever was swapped in
// after the check (a link, a folder turned into a link, a pipe) is refused, never followed; the
// caller reads from the open file, not by name again. Empty when the file cannot be used.
std::unique_ptr<QFile> openCheckedFile(const QString &canonicalPath);

} // namespace player
