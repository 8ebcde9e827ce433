#include "oracle/ruffleframes.h"
#include "tools/swfframes/swfframes.h"

#include <QApplication>
#include <QTextStream>

// Either engine draws without a display: the tool runs the same with or without one. Ruffle's web
// engine must be prepared before the application object exists.
int main(int argc, char *argv[])
{
    oracle::RuffleFrames::prepareCommandLineProcess();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return swfframes::run(app.arguments().mid(1), out, err);
}
