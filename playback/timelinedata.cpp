#include "playback/timelinedata.h"

namespace playback {

std::optional<int> TimelineData::frameOfLabel(const QString &label) const
{
    const auto found = labels.find(label.toLower());
    if (found == labels.end())
        return std::nullopt;
    return found->second;
}

} // namespace playback
