#pragma once

#include <QFile>
#include <QString>

#include <memory>

namespace swf {

// A file opened for reading under the rule both engines read a course's files by.
struct FolderFile
{
    std::unique_ptr<QFile> file; // at its start; null when refused
    QString refusal;             // why it was refused, one line
};

// Opens the file at `path` (absolute, or relative to `folder`) once, only when it is a regular file
// that lies inside `folder` once every link is followed. Links inside the folder are followed; a
// pipe or a device is refused at once, never waited on. What is read is the very file checked.
FolderFile openFolderFile(const QString &folder, const QString &path);

} // namespace swf
