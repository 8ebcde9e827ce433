/*
 * Prepares the process before QApplication exists, then passes the arguments, without the program
 * name, to ruffleframescli::run.
 */
#include "oracle/ruffleframes.h"
#include "tools/ruffleframes/ruffleframescli.h"

#include <QApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char *argv[])
{
    oracle::RuffleFrames::prepareCommandLineProcess();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return ruffleframescli::run(app.arguments().mid(1), out, err);
}
