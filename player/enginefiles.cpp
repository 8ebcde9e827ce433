#include "player/enginefiles.h"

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
    return QCoreApplication::applicationDirPath() + QStringLiteral("/ruffle");
}

void setEngineFolder(const QString &folder) { chosenFolder() = folder; }

const QStringList &engineFileNames()
{
    // The entry script, then the glue and module of the build with WebAssembly extensions and of the
    // plain build it falls back to.
    static const QStringList names = {
        QStringLiteral("ruffle.js"),
        QStringLiteral("core.ruffle.c80159b526e567babaf5.js"),
        QStringLiteral("826bb0938097485a2c9d.wasm"),
        QStringLiteral("core.ruffle.f000070ea72f8ae4fe3a.js"),
        QStringLiteral("72a20ef1c0b8ceb37720.wasm"),
    };
    return names;
}

QStringList missingEngineFiles()
{
    const QDir folder(engineFolder());
    QStringList missing;
    for (const QString &name : engineFileNames())
        if (!QFileInfo(folder.filePath(name)).isFile())
            missing.append(name);
    return missing;
}

} // namespace player
