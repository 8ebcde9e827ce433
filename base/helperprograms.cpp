#include "base/helperprograms.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace helperprograms {

QString pathFrom(const QString &programFolder, const QString &installedFolder, const QString &fileName)
{
    if (programFolder.isEmpty())
        return {};
    const QDir folder(programFolder);
    const QString beside = folder.filePath(fileName);
    if (QFileInfo(beside).isExecutable() || installedFolder.isEmpty())
        return beside;
    const QString installed = QDir::cleanPath(folder.filePath(installedFolder + QLatin1Char('/') + fileName));
    // A tree without the helper in either place gets the name beside the executable in the error.
    return QFileInfo(installed).isExecutable() ? installed : beside;
}

QString path(const QString &fileName)
{
    return pathFrom(QCoreApplication::applicationDirPath(), QStringLiteral(ZAFREL_INSTALLED_HELPERS), fileName);
}

} // namespace helperprograms
