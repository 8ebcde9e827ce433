/*
 * Declares the builder that gathers a movie's content while its tags are walked. The owner sets
 * the SWF version, calls build once for the root, checks failed(), then moves the results out
 * through the non-const accessors. The handlers use the methods in between, and their effect
 * depends on the tags met so far. The set of defined ids is shared by all timelines and kinds of
 * character.
 */
#pragma once

#include "playback/buttondata.h"
#include "playback/edittext.h"
#include "playback/fontmetrics.h"
#include "playback/mediadata.h"
#include "playback/timelinedata.h"
#include "swf/control.h"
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

    // The callback is called for each tag given to defineCharacter and must not be empty. What it
    // captures must live until the build ends.
    explicit MovieBuilder(DefineCharacter defineCharacter) : m_defineCharacter(std::move(defineCharacter)) {}
    Q_DISABLE_COPY_MOVE(MovieBuilder)

    // Fills `timeline` from `tags`; sprites met on the way go into sprites().
    void build(const std::vector<swf::Tag> &tags, TimelineData &timeline);

    // Called by the handlers.
    void showFrame();
    // Takes the command by value, since an undefined character id may be cleared from it before it
    // is stored.
    void addCommand(DisplayCommand command);
    void addActions(const std::vector<FrameAction> &actions);
    void addInitActions(const QByteArray &code);
    void addLabel(const QString &label);
    void defineSprite(quint16 id, const std::vector<swf::Tag> &tags);
    void defineCharacter(const swf::Tag &tag);
    void defineButton(quint16 id, ButtonData button);
    void defineEditText(quint16 id, EditTextData field);
    // Naming the same id again replaces the earlier name. Text fields copy the values when they
    // are defined, so later changes do not reach them.
    void nameFont(quint16 id, const QString &name, bool bold, bool italic) { m_fonts[id] = {name, bold, italic}; }
    void addFont(const swf::DefineFont &font) { m_fontLibrary.add(font); }
    // The first id exported under a name stays. The id is not checked against the defined ones.
    void exportSymbol(const QString &name, quint16 id) { m_exports.try_emplace(name, id); }
    void setBackground(const QColor &color);
    void setScriptLimits(const swf::ScriptLimits &limits);
    // The last call wins, unlike for the background and the script limits.
    void setUsesNetwork(bool usesNetwork) { m_usesNetwork = usesNetwork; }
    void setStreamFormat(const media::AudioFormat &format);
    void addStreamBlock(QByteArrayView block);
    void addSoundStart(SoundStart start);
    void defineSound(quint16 id, EventSound sound);
    void defineVideo(quint16 id, VideoStream video);
    void addVideoFrame(quint16 streamId, int frameNumber, QByteArrayView data);
    void fail(const swf::Tag &tag, const QString &detail);

    // To be called before build, as text fields are parsed while it runs.
    void setSwfVersion(int version) { m_swfVersion = version; }
    int swfVersion() const { return m_swfVersion; }
    bool isDefined(quint16 id) const { return m_defined.contains(id); }
    // Once true it stays true: nothing clears the error.
    bool failed() const { return !m_error.isEmpty(); }
    const QString &error() const { return m_error; }
    // Non-const so that Movie::load can move the map out once the build is done; the builder is
    // not used for it after that.
    std::map<quint16, TimelineData> &sprites() { return m_sprites; }
    std::map<quint16, ButtonData> &buttons() { return m_buttons; }
    std::map<QString, quint16> &exports() { return m_exports; }
    std::map<quint16, EditTextData> &editTexts() { return m_editTexts; }
    FontLibrary &fontLibrary() { return m_fontLibrary; }
    std::optional<QColor> background() const { return m_background; }
    std::optional<int> recursionLimit() const { return m_recursionLimit; }
    bool usesNetwork() const { return m_usesNetwork; }
    std::map<quint16, EventSound> &sounds() { return m_sounds; }
    std::map<quint16, VideoStream> &videos() { return m_videos; }

private:
    DefineCharacter m_defineCharacter;
    // Null outside build. showFrame, addLabel, setStreamFormat and addStreamBlock dereference it,
    // so they may only be called while a build runs.
    TimelineData *m_timeline = nullptr;
    // The frame being gathered. What is in it when build ends is discarded, as only showFrame
    // appends it.
    FrameData m_frame;
    std::map<quint16, TimelineData> m_sprites;
    std::map<quint16, ButtonData> m_buttons;
    std::map<QString, quint16> m_exports;
    std::map<quint16, EditTextData> m_editTexts;
    struct FontName
    {
        QString name;
        bool bold = false;
        bool italic = false;
    };
    // Names by font id, apart from the font library, which takes the font definitions themselves.
    std::map<quint16, FontName> m_fonts;
    FontLibrary m_fontLibrary;
    // One set for sprites, buttons, text fields, sounds, videos and the callback's characters: an
    // id taken by a button cannot become a sprite.
    QSet<quint16> m_defined;
    std::map<quint16, EventSound> m_sounds;
    std::map<quint16, VideoStream> m_videos;
    std::optional<QColor> m_background;
    std::optional<int> m_recursionLimit;
    bool m_usesNetwork = false;
    // Doubles as the failure flag: empty means no failure.
    QString m_error;
    // Used until setSwfVersion is called; like every version below 8, it sets the last option
    // given to parseHtml.
    int m_swfVersion = 6;
};

} // namespace playback
