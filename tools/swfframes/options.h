#pragma once

#include "playback/stagepainter.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace swfframes {

enum class Engine { Auto, Native, Ruffle };

struct Options
{
    bool help = false;
    Engine engine = Engine::Auto;
    playback::Quality quality = playback::Quality::High;
    std::optional<QSize> size; // none: the stage size in pixels
    bool trace = false;
    bool logFetch = false;    // Ruffle only: the trace lists each file fetched as Ruffle's tests log it
    bool webgl = false;       // Ruffle only: its WebGL renderer draws the pictures where there is WebGL
    bool fileAddress = false; // Ruffle only: the movie plays at file:///NAME as in Ruffle's tests
    int playerVersion = 0;    // Ruffle only: the Flash Player it plays as; 0: its own
    QString inputPath;        // an input file whose events are injected after each frame; empty: none
    QString moviePath;
    QString outDir;
    std::vector<int> frames; // as given, 1 = the first frame shown
};

struct ParsedOptions
{
    Options options;
    QString error; // one line when the command line is not valid
};

// The arguments after the program name. Options may come after the operands and take their value
// as the next argument or after '='; everything after "--" is an operand.
ParsedOptions parseOptions(const QStringList &arguments);

// The sides of --size are at most this: larger pictures the web engine's canvas does not draw.
inline constexpr int largestSide = 8192;

inline constexpr auto usage = "usage: swfframes [--engine native|ruffle|auto] [--quality low|medium|high] "
                              "[--size WxH] [--trace] [--input FILE] [--log-fetch] [--webgl] [--file-address] "
                              "[--player-version N] MOVIE.swf OUTDIR FRAME...";

// What --help prints after the usage line.
QString helpText();

// An argument as a message shows it: quoted, on the message's one line, control characters escaped.
QString quoted(const QString &text);

} // namespace swfframes
