#pragma once

#include "avm1/machine.h"

#include <QString>

namespace swf {
struct Error;
}

namespace playback {

struct Classification;

// Why the native engine does not play a movie, or stopped playing it. Made here, the first layer
// that knows the movie, from the lower layers' own results.
struct EngineFailure
{
    enum class Kind : quint8 {
        // Found at load: the movie is not played natively.
        Unreadable,  // the file, or the movie in it, cannot be read
        Unsupported, // the support table refuses something the movie uses
        Damaged,     // a record the support table accepts cannot be loaded
        // Found while playing: the movie stopped.
        ScriptHalted,   // the machine stopped a script; `script` says why
        DamagedPicture, // a character cannot be drawn
        TooDeep,        // sprites nested past the engine's limit
        LacksBuiltin,   // a script reached one of Flash's built-ins the engine does not do
        TooCostly,      // a frame's shapes would take Qt's fill too long
        NetworkLoad,    // a script asked to load from the network, which only another engine does
    };

    static EngineFailure unreadable(const QString &detail);
    static EngineFailure unreadable(const swf::Error &error);
    static EngineFailure unsupported(const Classification &classification);
    static EngineFailure damaged(const QString &detail);
    static EngineFailure scriptHalted(avm1::Status status, int frame);
    static EngineFailure damagedPicture(const QString &detail, int frame);
    static EngineFailure tooDeep(int levels, int frame);
    static EngineFailure lacksBuiltin(const QString &name, int frame);
    static EngineFailure tooCostly(qint64 cost, qint64 most, int frame);
    static EngineFailure networkLoad(const QString &address, int frame);

    // Whether another engine should take the movie: all but a stopped script, which leaves the
    // movie stopped where it is, its picture kept.
    bool wantsAnotherEngine() const { return kind != Kind::ScriptHalted; }

    Kind kind = Kind::Unreadable;
    QString detail; // one line
    int frame = 0;  // the frame shown when it happened (1 is the first); 0 when found at load
    avm1::Status script = avm1::Status::Completed;
};

// The one line that tells a failure, wherever it is printed.
QString failureText(const EngineFailure &failure);

} // namespace playback
