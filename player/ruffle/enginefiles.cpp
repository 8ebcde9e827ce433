/*
 * Finds the engine's folder and checks it against a fixed list of file names. The list feeds the
 * check for missing files, and that result decides whether requireEngineFiles throws.
 */
#include "player/ruffle/enginefiles.h"

#include "base/errors.h"
#include "base/zafreldemopublic.h"
#include "player/playertexts.h"
#include "player/ruffle/enginefilelist.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace player {

QString engineFolder(const QString &chosen)
{
    if (!chosen.isEmpty())
        return chosen;
    // Empty when the executable's path is not valid text: never another folder in its place.
    const QString program = QCoreApplication::applicationDirPath();
    return program.isEmpty() ? QString() : program + QStringLiteral("/ruffle");
}

const QStringList &engineFileNames()
{
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid.
    static const QStringList names = [] {
        QStringList list;
        for (const char *name : engineFileList)
            list.append(QLatin1String(name));
        return list;
    }();
    return names;
}

QStringList missingEngineFiles(const QString &folder)
{
    // QDir takes an empty path for the current directory, so without this test files lying there
    // would count as the engine's.
    if (folder.isEmpty())
        return engineFileNames();
    const QDir files(folder);
    QStringList missing;
    // A folder bearing an engine file's name still counts as missing.
    for (const QString &name : engineFileNames())
        if (!QFileInfo(files.filePath(name)).isFile())
            missing.append(name);
    return missing;
}

void requireEngineFiles(const QString &folder)
{
    if (const QStringList missing = missingEngineFiles(folder); !missing.isEmpty())
        throw Error(texts::format(strings::engineFilesMissing(),
                                  {QDir::toNativeSeparators(folder), missing.join(QStringLiteral(", "))}));
}

} // namespace player
