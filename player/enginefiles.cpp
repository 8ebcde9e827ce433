/*
 * Settles which folder holds Ruffle's files and reports which of the expected ones are absent. The
 * folder is looked up at each call, so a change through setEngineFolder() shows in the next check.
 */
#include "player/enginefiles.h"

#include "player/enginefilelist.h"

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
    // Setting an empty folder therefore brings the default back.
    if (!chosenFolder().isEmpty())
        return chosenFolder();
    return QCoreApplication::applicationDirPath() + QStringLiteral("/ruffle");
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
    const QDir folder(engineFolder());
    QStringList missing;
    // isFile() makes a directory with the right name count as missing.
    for (const QString &name : engineFileNames())
        if (!QFileInfo(folder.filePath(name)).isFile())
            missing.append(name);
    return missing;
}

} // namespace player
