#pragma once

#include "oracle/ruffleframes.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

// The command line of ruffleframes, read apart from the command so that it can be tested and
// fuzzed without a web engine.
namespace ruffleframescli {

struct Options
{
    bool help = false;
    bool trace = false;
    oracle::RuffleFrames::Quality quality = oracle::RuffleFrames::Quality::High;
    QSize size; // empty: the stage's size
    QString movie;
    QString outDir;
    QList<int> frames; // as given: in any order, repeats kept, each at least 1
};

struct ParsedArguments
{
    Options options;
    QString error; // the reason in Spanish when the command line is not valid
};

// The arguments after the program name.
ParsedArguments parseArguments(const QStringList &arguments);

// The usage line, and the help that follows it for --help.
QString usageLine();
QString helpText();

// The sides of --size are at most this: larger pictures the web engine's canvas does not draw.
inline constexpr int largestSide = 8192;

} // namespace ruffleframescli
