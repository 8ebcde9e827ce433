/*
 * Turns what was found missing or damaged in a movie into a verdict and into readable lines. Both
 * functions go through the same five lists, so a new list belongs in both, or a movie could be
 * refused without a reason.
 */
#include "playback/classification.h"

#include "swf/tagcode.h"

namespace playback {

bool Classification::playsNatively() const
{
    return unsupportedTags.empty() && unsupportedFills.isEmpty() && unsupportedActions.isEmpty() &&
           unsupportedBuiltins.isEmpty() && problems.isEmpty();
}

QStringList Classification::reasons() const
{
    QStringList lines;
    for (quint16 code : unsupportedTags)
        lines << QStringLiteral("unsupported tag %1 (%2)").arg(swf::tagName(code)).arg(code);
    for (const QString &fill : unsupportedFills)
        lines << QStringLiteral("unsupported style %1").arg(fill);
    for (const QString &action : unsupportedActions)
        lines << QStringLiteral("unsupported action %1").arg(action);
    for (const QString &builtin : unsupportedBuiltins)
        lines << QStringLiteral("uses %1, which our engine does not do").arg(builtin);
    // Problems are already worded as full messages and go in unchanged.
    lines << problems;
    return lines;
}

} // namespace playback
