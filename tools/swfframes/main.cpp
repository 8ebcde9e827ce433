#include "tools/swfframes/swfframes.h"

#include <QCoreApplication>
#include <QTextStream>

// Drawing into images needs no display: the tool runs the same with or without one.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return swfframes::run(app.arguments().mid(1), out, err);
}
