#pragma once

#include <QJsonArray>
#include <QList>
#include <QSize>
#include <QString>

class QTextStream;

namespace oracle {

// Ruffle's picture of chosen frames of a movie, played from the start with no input and stepped
// one frame at a time on a clock of its own (getTimer, intervals, loads, sound and the date follow
// the frame count, the date from 1 January 2010), so that every run gives the same pictures and
// traces. The movie is level 0, as in Flash, except one with a stream sound: that one plays in
// level 1 of a movie that counts its frames, since in level 0 its sound moves the engine's clock.
class RuffleFrames final
{
public:
    enum class Quality { Low, Medium, High };

    struct Result
    {
        enum class Status {
            Ok,
            Refused,    // the engine cannot play the movie: not a movie, damaged, stalled
            Unreadable, // no file there, it cannot be read, or a picture cannot be written
        };
        Status status = Status::Ok;
        QString message; // one line, empty when Ok
    };

    // What a run may add to playing the movie as it is.
    struct Extras
    {
        // Events to inject after each frame: one array a frame, each event an object with the input
        // file's "type", and "pos" (stage pixels) and "btn" for the mouse, "lines" or "pixels" for the
        // wheel, "key" and "code" (the web's names) for keys, "text" for typed text, an edit's code
        // and the clipboard.
        QJsonArray input;
        // The trace log also lists each file the engine fetches, as Ruffle's own tests log them.
        bool logFetch; // false in Extras{}
        // Ruffle's WebGL renderer, which draws as its own tests' renderer does, where the web engine
        // gives WebGL; otherwise the canvas renderer, which draws the same on every machine.
        bool webgl; // false in Extras{}
        // The movie plays at file:///NAME, its folder standing for file:///, as in Ruffle's own
        // tests: its _url, its sandbox and the addresses of the files it loads are theirs.
        bool fileAddress; // false in Extras{}
        // The Flash Player version the engine plays as (what the movie reads of it); 0: its own.
        int playerVersion; // 0 in Extras{}
    };

    // Writes outDir/N.png for each N of frames (1 is the first frame shown; any order, repeats
    // allowed) as the player shows frame N: at the stage's size in pixels when outputSize is empty,
    // otherwise at outputSize with the whole stage fitted and centred between the player's black
    // bars. The pictures are the engine's own PNG files (RGBA, opaque). When trace is given it
    // receives every trace() of the movie up to the last of the frames as Flash's log writes it:
    // the text as it is, then a newline. Creates outDir if needed. Needs a QApplication made
    // after player::prepareProcess() (or prepareCommandLineProcess()); runs the event loop meanwhile.
    // The engine's files are read from engineFolder; empty: the program's own.
    static Result render(const QString &moviePath, QSize outputSize, Quality quality, const QList<int> &frames,
                         const QString &outDir, QTextStream *trace, const QString &engineFolder = {},
                         const Extras &extras = {});

    // For a command-line tool, before its QApplication: the offscreen platform unless
    // QT_QPA_PLATFORM says otherwise (no window ever shows), player::prepareProcess(), and Qt's and
    // the web engine's own warnings dropped, so that standard error holds only the tool's lines.
    static void prepareCommandLineProcess();
};

} // namespace oracle
