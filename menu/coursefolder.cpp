/*
 * Works out the folder the program runs from, in raw bytes so that a name that is not valid text
 * is noticed rather than misread, and joins and tests paths in it.
 */
#include "menu/coursefolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <limits.h>
#include <unistd.h>

namespace coursefolder {

namespace {

// The executable's path as the system holds it; Qt's own answer is empty for a path that is not
// valid text.
QByteArray executablePath()
{
    QByteArray path(PATH_MAX, Qt::Uninitialized);
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    // readlink cuts a longer path without saying so, so a length that fills the buffer counts as a
    // failure.
    if (length > 0 && length < path.size())
        return path.left(length);
    return QFile::encodeName(QCoreApplication::applicationFilePath());
}

// Without a slash lastIndexOf gives -1 and the result is empty; "/opt/zafrel/menu" gives
// "/opt/zafrel/".
QByteArray folderBytes(const QByteArray &executable) { return executable.left(executable.lastIndexOf('/') + 1); }

} // namespace

QString folderOfExecutable(const QByteArray &executablePath)
{
    const QByteArray folder = folderBytes(executablePath);
    const QString decoded = QFile::decodeName(folder);
    // Bytes that decoding had to replace do not encode back to themselves.
    if (!folder.startsWith('/') || QFile::encodeName(decoded) != folder)
        return {};
    return decoded;
}

QString programFolder() { return folderOfExecutable(executablePath()); }

QString programFolderForDisplay() { return QString::fromUtf8(folderBytes(executablePath())); }

QString joinPath(const QString &folder, const QString &fileName)
{
    const QChar separator = QDir::separator();
    if (folder.endsWith(separator))
        return folder + fileName;
    return folder + separator + fileName;
}

bool fileExists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

} // namespace coursefolder
