/*
 * Assembles a one-frame movie whose script is written directly as stack-machine actions.
 * frameScript() puts operands before the action that consumes them, and wrapperMovie() wraps the
 * script in tags under the hosted movie's stage settings.
 */
#include "oracle/wrappermovie.h"

#include "oracle/swfwriter.h"

#include <algorithm>

namespace oracle {

namespace {

using namespace swf;

// The lowest version whose movie clips call an onEnterFrame method.
constexpr int lowestVersion = 6;

// _level0.onEnterFrame = function() { trace(marker + _level1._currentframe); };
// loadMovieNum(movieUrl, 1); stop();
QByteArray frameScript(const QString &movieUrl, const QString &marker)
{
    // GetVariable turns the pushed "_level1" into the clip, GetMember replaces clip and name with
    // the frame number, and Add2 then joins that to the marker still lying below.
    const QByteArray body = pushStrings({marker, QStringLiteral("_level1")}) + action(GetVariableAction) +
                            pushStrings({QStringLiteral("_currentframe")}) + action(GetMemberAction) +
                            action(Add2Action) + action(TraceAction);
    QByteArray function;
    appendString(function, QString()); // anonymous
    appendU16(function, 0);            // no parameters
    // The function's code follows its action record instead of lying in the payload, so its size
    // has to be given here.
    appendU16(function, quint16(body.size()));

    QByteArray load;
    appendString(load, movieUrl);
    appendString(load, QStringLiteral("_level1"));

    // SetMember takes the object, the name and the value in the order pushed; the function
    // definition leaves the value. The handler is in place before the load is requested.
    return pushStrings({QStringLiteral("_level0")}) + action(GetVariableAction) +
           pushStrings({QStringLiteral("onEnterFrame")}) + action(DefineFunctionAction, function) + body +
           action(SetMemberAction) + action(GetUrlAction, load) + action(StopAction) + action(EndAction);
}

} // namespace

QByteArray wrapperMovie(const StageInfo &stage, const QString &movieUrl, const QString &marker)
{
    QByteArray tags;
    if (stage.background.isValid()) {
        QByteArray rgb;
        for (const int channel : {stage.background.red(), stage.background.green(), stage.background.blue()})
            rgb.append(char(channel));
        tags += tag(SetBackgroundColorTag, rgb);
    }
    tags += tag(DoActionTag, frameScript(movieUrl, marker)) + tag(ShowFrameTag) + tag(EndTag);
    // A version 4 stage is raised to 6, while version 8 stays 8.
    return movie(std::max(stage.swfVersion, lowestVersion), stage.size, stage.frameRate, 1, tags);
}

} // namespace oracle
