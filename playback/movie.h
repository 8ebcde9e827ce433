#pragma once

#include "playback/buttondata.h"
#include "playback/characters.h"
#include "playback/classification.h"
#include "playback/edittext.h"
#include "playback/enginefailure.h"
#include "playback/fontmetrics.h"
#include "playback/mediadata.h"
#include "playback/timelinedata.h"
#include "swf/movie.h"

#include <QByteArray>
#include <QColor>
#include <QRectF>
#include <QSize>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace playback {

struct DisplayObject;

class Movie;

struct LoadResult
{
    std::shared_ptr<const Movie> movie;   // null when the movie cannot be played natively
    Classification classification;        // filled whenever the file could be read
    std::optional<EngineFailure> failure; // why `movie` is null
};

// A movie as the native engine plays it: read, classified and turned into timelines at load.
// Immutable once loaded; players share it.
class Movie final
{
public:
    // `folder` is where the movie lies: the files it loads are read from there, and none without it.
    static LoadResult load(const QByteArray &bytes, const QString &folder = {});
    Q_DISABLE_COPY_MOVE(Movie)
    ~Movie();

    QRectF stageRect() const;  // twips, as the header says
    QSize stageSize() const;   // pixels, at least 1 × 1
    double frameRate() const;  // frames per second, as the header says
    int frameCount() const;    // frames of the root timeline (its ShowFrame tags)
    QColor background() const; // white when the movie sets none
    // The ScriptLimits tag's call nesting, none without the tag.
    std::optional<int> recursionLimit() const { return m_recursionLimit; }
    // FileAttributes asks for the network sandbox in place of the local files'.
    bool usesNetwork() const { return m_usesNetwork; }

    const TimelineData &rootTimeline() const { return m_root; }
    const std::map<quint16, TimelineData> &sprites() const { return m_sprites; }
    const std::map<quint16, ButtonData> &buttons() const { return m_buttons; }
    // ExportAssets: the names attachMovie finds sprites by.
    const std::map<QString, quint16> &exports() const { return m_exports; }
    const std::map<quint16, EditTextData> &editTexts() const { return m_editTexts; }
    // The text field an object on the stage is, or null.
    const EditTextData *editTextOf(const DisplayObject &object) const;
    // The fonts text fields are laid out with.
    const FontLibrary &fonts() const { return m_fontLibrary; }
    int swfVersion() const { return m_header.version; }
    const QString &folder() const { return m_folder; }
    // The length the file's header gives, as Flash counts it: the whole movie is loaded, so
    // getBytesLoaded and getBytesTotal both give it.
    qint64 fileSize() const { return m_fileSize; }
    // Any script to run: frame scripts, init actions, button or clip actions.
    bool hasScripts() const { return m_hasScripts; }
    const Characters &characters() const { return *m_characters; }
    const std::map<quint16, EventSound> &sounds() const { return m_sounds; }
    const std::map<quint16, VideoStream> &videos() const { return m_videos; }
    // Whether the root timeline or a sprite's streams sound: then the sound is the movie's clock.
    bool hasStreamSound() const;

private:
    Movie() = default;

    swf::Header m_header;
    // Sound blocks and video frames are views into its bytes; the drawing layer keeps copies.
    swf::Movie m_file;
    // What the imported characters' tags view.
    std::vector<QByteArray> m_importedBytes;
    TimelineData m_root;
    std::map<quint16, TimelineData> m_sprites;
    std::map<quint16, ButtonData> m_buttons;
    std::map<QString, quint16> m_exports;
    std::map<quint16, EditTextData> m_editTexts;
    FontLibrary m_fontLibrary;
    qint64 m_fileSize = 0;
    bool m_hasScripts = false;
    std::unique_ptr<Characters> m_characters;
    std::map<quint16, EventSound> m_sounds;
    std::map<quint16, VideoStream> m_videos;
    QColor m_background = Qt::white;
    std::optional<int> m_recursionLimit;
    bool m_usesNetwork = false;
    QString m_folder;
};

} // namespace playback
