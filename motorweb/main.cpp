#include "base/application.h"
#include "motorweb/enginehost.h"
#include "player/ruffle/playerprocess.h"

#include <QCommandLineParser>

// The engine process: Ruffle for one play of the launcher, ended when the launcher closes its input.
int main(int argc, char **argv)
{
    motorweb::chooseQuickBackend();
    player::prepareProcess();
    const auto application = prepareApplication(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption engineFolder(QStringLiteral("engine-folder"), QString(), QStringLiteral("folder"));
    parser.addOption(engineFolder);
    parser.process(*application);
    motorweb::EngineHost host;
    if (!host.start(parser.value(engineFolder)))
        return 1;
    return application->exec();
}
