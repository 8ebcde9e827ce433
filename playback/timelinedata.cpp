/*
 * Stores a timeline's frames sparsely, all empty ones sharing one static object, and looks labels
 * up by their case-folded key.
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

// The index is unchecked; a later append() can invalidate the reference.
const FrameData &FrameList::operator[](qsizetype index) const
{
    static const FrameData nothing;
    const quint32 slot = m_slots[size_t(index)];
    return slot == emptySlot ? nothing : m_filled[slot];
}

void FrameList::append(FrameData frame)
{
    if (frame.isEmpty()) {
        m_slots.push_back(emptySlot);
        return;
    }
    // The size before the push is the new frame's index: filled, empty, filled gives 0, emptySlot,
    // 1.
    m_slots.push_back(quint32(m_filled.size()));
    m_filled.push_back(std::move(frame));
}

std::optional<int> TimelineData::frameOfLabel(const QString &label) const
{
    const auto found = labels.find(labelKey(label));
    if (found == labels.end())
        return std::nullopt;
    return found->second;
}

} // namespace playback
