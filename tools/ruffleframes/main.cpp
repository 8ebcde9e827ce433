#include "player/playerprocess.h"
#include "tools/ruffleframes/ruffleframescli.h"

#include <QApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Pictures come from the page itself, so no window ever needs a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The web engine's notes about the machine (no GPU, no runtime folder) are not the command's
    // output; its one message line is.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    player::prepareProcess();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return ruffleframescli::run(app.arguments().mid(1), out, err);
}
