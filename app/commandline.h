#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace commandline {

// Cuts a whole command line into items. A blank is any character from code 1 to 32; double
// quotes open and close quoted stretches (blanks inside belong to the item) and are dropped;
// an empty pair of quotes before an item is skipped; there is no escape character.
QStringList split(QStringView line);

// The first argument after the program path, or empty. On Windows the process's raw command
// line is split; elsewhere the system has split it already and argv[1] is taken as it is.
QString firstArgument(int argc, char **argv);

} // namespace commandline
