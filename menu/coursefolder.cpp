#include "menu/coursefolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace coursefolder {

QString programFolder() { return joinPath(QCoreApplication::applicationDirPath(), QString()); }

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
