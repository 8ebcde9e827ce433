/*
 * Looks frame labels up by a key with ASCII capitals folded to lower case, so "Intro" and "INTRO"
 * give the same frame.
 */
#include "playback/timelinedata.h"

namespace playback {

QString labelKey(const QString &label)
{
    QString key = label;
    for (QChar &c : key) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return key;
}

std::optional<int> TimelineData::frameOfLabel(const QString &label) const
{
    const auto found = labels.find(labelKey(label));
    if (found == labels.end())
        return std::nullopt;
    return found->second;
}

} // namespace playback
