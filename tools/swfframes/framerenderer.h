#pragma once

#include "playback/stagepainter.h"
#include "tools/swfframes/inputscript.h"

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QTextStream;

namespace swfframes {

// What to render: the frames as the player shows them after playing from the start, with the input's
// batches injected after their frames.
struct FrameJob
{
    QString moviePath;         // files the movie loads are looked for beside it
    QByteArray movie;          // the file's bytes, already read
    std::optional<QSize> size; // none: the stage size in pixels; else the stage fitted as the player window fits it
    playback::Quality quality = playback::Quality::High;
    std::vector<int> frames; // ascending, distinct, 1 = the first frame shown
    QString outDir;          // receives FRAME.png for each frame
    InputScript input;
    bool logFetch = false;    // the trace also lists the files the movie fetches
    bool webgl = false;       // Ruffle draws with WebGL where the web engine has it
    bool fileAddress = false; // the movie's address is file:///NAME, its folder file:///
    int playerVersion = 0;    // the Flash Player Ruffle plays as; 0: its own
};

enum class RenderOutcome {
    Written,     // every frame's picture is in outDir
    Refused,     // the engine does not play this movie
    WriteFailed, // a picture could not be saved
};

// One engine that renders frames of a movie into picture files.
class FrameRenderer
{
public:
    virtual ~FrameRenderer() = default;
    // `trace` receives the movie's trace() output up to the last frame as Flash's log writes it: each
    // call's text as it is, then a newline;
    // `problems` why the engine refused or stopped the movie or what could not be written, one line each.
    virtual RenderOutcome render(const FrameJob &job, QTextStream &trace, QStringList &problems) = 0;
};

class NativeFrameRenderer final : public FrameRenderer
{
public:
    NativeFrameRenderer() = default;
    Q_DISABLE_COPY_MOVE(NativeFrameRenderer)

    RenderOutcome render(const FrameJob &job, QTextStream &trace, QStringList &problems) override;
};

// Ruffle, stepped frame by frame in a web engine of its own: the reference the native engine is
// checked against. Needs the application prepared for the web engine (see main.cpp).
class RuffleFrameRenderer final : public FrameRenderer
{
public:
    RuffleFrameRenderer() = default;
    Q_DISABLE_COPY_MOVE(RuffleFrameRenderer)

    RenderOutcome render(const FrameJob &job, QTextStream &trace, QStringList &problems) override;
};

} // namespace swfframes
