#pragma once

#include "oracle/ruffleframes.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

class QTextStream;

// ruffleframes: writes chosen frames of a movie as Ruffle shows them, one PNG each.
namespace ruffleframescli {

enum ExitCode { Done = 0, EngineRefused = 1, BadUsage = 2 };

struct Options
{
    bool help = false;
    bool trace = false;
    oracle::RuffleFrames::Quality quality = oracle::RuffleFrames::Quality::High;
    QSize size; // empty: the stage's size
    QString movie;
    QString outDir;
    QList<int> frames;
};

struct ParsedArguments
{
    Options options;
    QString error; // the reason in Spanish when the command line is not valid
};

// The arguments after the program name.
ParsedArguments parseArguments(const QStringList &arguments);

// The whole command: parses, renders, writes traces to out and any error to err, returns the exit code.
int run(const QStringList &arguments, QTextStream &out, QTextStream &err);

} // namespace ruffleframescli
