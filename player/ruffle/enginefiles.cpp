#include "player/ruffle/enginefiles.h"

#include "player/ruffle/enginefilelist.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace player {

namespace {

QString &chosenFolder()
{
    static QString folder;
    return folder;
}

} // namespace

QString engineFolder()
{
    if (!chosenFolder().isEmpty())
        return chosenFolder();
    // Empty when the executable's path is not valid text: never another folder in its place.
    const QString program = QCoreApplication::applicationDirPath();
    return program.isEmpty() ? QString() : program + QStringLiteral("/ruffle");
}

void setEngineFolder(const QString &folder) { chosenFolder() = folder; }

const QStringList &engineFileNames()
{
    static const QStringList names = [] {
        QStringList list;
        for (const char *name : engineFileList)
            list.append(QLatin1String(name));
        return list;
    }();
    return names;
}

QStringList missingEngineFiles()
{
    if (engineFolder().isEmpty())
        return engineFileNames();
    const QDir folder(engineFolder());
    QStringList missing;
    for (const QString &name : engineFileNames())
        if (!QFileInfo(folder.filePath(name)).isFile())
            missing.append(name);
    return missing;
}

} // namespace player
