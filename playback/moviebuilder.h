#pragma once

#include "playback/mediadata.h"
#include "playback/timelinedata.h"
#include "swf/movie.h"

#include <QColor>
#include <QSet>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace playback {

// Turns the tags of a movie into timelines, through the handlers of the support table. A character
// counts as defined from its definition tag on: placements of ids not yet defined are dropped, as
// Flash drops them.
class MovieBuilder final
{
public:
    using DefineCharacter = std::function<QString(const swf::Tag &tag, std::optional<quint16> &id)>;

    explicit MovieBuilder(DefineCharacter defineCharacter) : m_defineCharacter(std::move(defineCharacter)) {}
    Q_DISABLE_COPY_MOVE(MovieBuilder)

    // Fills `timeline` from `tags`; sprites met on the way go into sprites().
    void build(const std::vector<swf::Tag> &tags, TimelineData &timeline);

    // Called by the handlers.
    void showFrame();
    void addCommand(DisplayCommand command);
    void addActions(const std::vector<FrameAction> &actions);
    void addLabel(const QString &label);
    void defineSprite(quint16 id, const std::vector<swf::Tag> &tags);
    void defineCharacter(const swf::Tag &tag);
    void setBackground(const QColor &color);
    void setStreamFormat(const media::AudioFormat &format);
    void addStreamBlock(QByteArrayView block);
    void addSoundStart(SoundStart start);
    void defineSound(quint16 id, EventSound sound);
    void defineVideo(quint16 id, VideoStream video);
    void addVideoFrame(quint16 streamId, int frameNumber, QByteArrayView data);
    void fail(const swf::Tag &tag, const QString &detail);

    bool isDefined(quint16 id) const { return m_defined.contains(id); }
    bool failed() const { return !m_error.isEmpty(); }
    const QString &error() const { return m_error; }
    std::map<quint16, TimelineData> &sprites() { return m_sprites; }
    std::optional<QColor> background() const { return m_background; }
    std::map<quint16, EventSound> &sounds() { return m_sounds; }
    std::map<quint16, VideoStream> &videos() { return m_videos; }

private:
    DefineCharacter m_defineCharacter;
    TimelineData *m_timeline = nullptr;
    FrameData m_frame;
    std::map<quint16, TimelineData> m_sprites;
    QSet<quint16> m_defined;
    std::map<quint16, EventSound> m_sounds;
    std::map<quint16, VideoStream> m_videos;
    std::optional<QColor> m_background;
    QString m_error;
};

} // namespace playback
