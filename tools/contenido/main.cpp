/*
 * Passes the raw bytes of the arguments after the program name, and the program's folder as
 * default, to contenido::run and returns its exit code.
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
    QList<QByteArray> arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    return contenido::run(arguments, coursefolder::programFolder(), out, err);
}
