/*
 * Builds in memory a small SWF movie that hosts another in level 1 and reports its progress
 * through trace. Stage facts become header fields; one frame's script, assembled as bytecode, sets
 * a per-frame handler on level 0 before it asks for the hosted movie.
 */
#include "oracle/wrappermovie.h"

#include "swf/actionwriter.h"
#include "swf/moviewriter.h"

#include <algorithm>
#include <cmath>

namespace oracle {

namespace {

using swf::ActionCode;

// The lowest version whose movie clips call an onEnterFrame method.
constexpr int lowestVersion = 6;

// _level0.onEnterFrame = function() { trace(marker + _level1._currentframe); };
// loadMovieNum(movieUrl, 1); stop();
QByteArray frameScript(const QString &movieUrl, const QString &marker)
{
    // The marker is pushed first and waits on the stack under the lookup of _level1._currentframe
    // until Add2 joins the two.
    swf::ActionWriter onEnterFrame;
    onEnterFrame.pushStrings({marker, QStringLiteral("_level1")})
        .simple(ActionCode::GetVariable)
        .pushStrings({QStringLiteral("_currentframe")})
        .simple(ActionCode::GetMember)
        .simple(ActionCode::Add2)
        .simple(ActionCode::Trace);
    return swf::ActionWriter()
        .pushStrings({QStringLiteral("_level0")})
        .simple(ActionCode::GetVariable)
        .pushStrings({QStringLiteral("onEnterFrame")})
        .defineFunction(QString(), {}, onEnterFrame)
        .simple(ActionCode::SetMember)
        .getUrl(movieUrl, QStringLiteral("_level1"))
        .stop()
        .end()
        .data();
}

} // namespace

QByteArray wrapperMovie(const StageInfo &stage, const QString &movieUrl, const QString &marker)
{
    // 20 twips a pixel, so 550 pixels give 11000; a negative size counts as 0.
    const auto twips = [](double pixels) { return qint32(std::lround(std::max(0.0, pixels) * 20)); };
    const auto version = quint8(std::min(std::max(stage.swfVersion, lowestVersion), 0xff));
    // 8.8 fixed point: 24 frames a second become 6144, and a zero rate is raised to 1/256.
    const auto frameRate8_8 = quint16(std::clamp(std::lround(stage.frameRate * 256), 1L, 0xffffL));
    swf::MovieWriter movie(version, {0, twips(stage.size.width()), 0, twips(stage.size.height())}, frameRate8_8);
    if (stage.background.isValid())
        movie.setBackgroundColor(
            {quint8(stage.background.red()), quint8(stage.background.green()), quint8(stage.background.blue())});
    movie.doAction(frameScript(movieUrl, marker)).showFrame();
    return movie.movie();
}

} // namespace oracle
