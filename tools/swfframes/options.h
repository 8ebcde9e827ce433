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
    Engine engine = Engine::Auto;
    playback::Quality quality = playback::Quality::High;
    std::optional<QSize> size; // none: the stage size in pixels
    bool trace = false;
    QString moviePath;
    QString outDir;
    std::vector<int> frames; // as given, 1 = the first frame shown
};

struct ParsedOptions
{
    Options options;
    QString error; // one line when the command line is not valid
};

ParsedOptions parseOptions(const QStringList &arguments);

inline constexpr auto usage = "usage: swfframes [--engine native|ruffle|auto] [--quality low|medium|high] "
                              "[--size WxH] [--trace] MOVIE.swf OUTDIR FRAME...";

} // namespace swfframes
