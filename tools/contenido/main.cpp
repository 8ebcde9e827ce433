/*
 * Hands the arguments, without the program name, and the program's folder to contenido::run and
 * returns its exit code.
 */
#include "tools/contenido/contenido.h"

#include "menu/coursefolder.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return contenido::run(app.arguments().mid(1), coursefolder::programFolder(), out, err);
}
