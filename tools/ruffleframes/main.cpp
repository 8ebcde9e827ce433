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
    player::prepareProcess();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return ruffleframescli::run(app.arguments().mid(1), out, err);
}
