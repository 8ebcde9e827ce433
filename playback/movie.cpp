/*
 * Reads a movie's bytes, decides whether it plays natively and turns it into an object that is not
 * changed afterwards. Loading parses the bytes, puts imports in place, classifies the result, then
 * runs the tags through a MovieBuilder and moves what it gathered into the new movie. A failed
 * step returns early with a failure and a null movie. The accessors below answer from the header
 * and the built timelines.
 */
#include "playback/movie.h"

#include "playback/displayobject.h"
#include "playback/moviebuilder.h"
#include "playback/movieimports.h"
#include "playback/supporttable.h"

#include <algorithm>

namespace playback {

namespace {

bool timelineHasScripts(const TimelineData &timeline)
{
    // Init actions, script actions and clip actions on a placement each count by themselves;
    // actions of another kind do not.
    for (const FrameData &frame : timeline.frames.filled()) {
        if (!frame.initActions.empty())
            return true;
        for (const FrameAction &action : frame.actions) {
            if (action.kind == FrameAction::Kind::Script)
                return true;
        }
        for (const DisplayCommand &command : frame.commands) {
            if (command.placement.clipActions)
                return true;
        }
    }
    return false;
}

} // namespace

Movie::~Movie() = default;

LoadResult Movie::load(const QByteArray &bytes, const QString &folder)
{
    LoadResult result;
    auto file = swf::parseMovie(bytes);
    if (!file) {
        result.failure = EngineFailure::unreadable(file.error());
        return result;
    }
    MovieImports imports(folder);
    imports.resolve(file.value());
    // Classified after the imports are resolved, so an import that was put in place is no longer
    // seen, while one left in the movie is.
    result.classification = classify(*file);
    if (!result.classification.playsNatively()) {
        result.failure = EngineFailure::unsupported(result.classification);
        return result;
    }

    std::shared_ptr<Movie> movie(new Movie);
    movie->m_header = file->header;
    movie->m_folder = folder;
    movie->m_characters = std::make_unique<Characters>();
    Characters &characters = *movie->m_characters;
    MovieBuilder builder(
        [&characters](const swf::Tag &tag, std::optional<quint16> &id) { return characters.define(tag, id); });
    // The tags move into the movie before the build: stream blocks and video frames are views and
    // must outlive the builder.
    movie->m_file = std::move(*file);
    movie->m_importedBytes = imports.takeBytes();
    // Must come before build: HTML text fields are parsed by the version while their tags are met.
    builder.setSwfVersion(movie->m_header.version);
    builder.build(movie->m_file.tags, movie->m_root);
    if (builder.failed()) {
        result.failure = EngineFailure::damaged(builder.error());
        return result;
    }
    movie->m_sprites = std::move(builder.sprites());
    movie->m_sounds = std::move(builder.sounds());
    movie->m_videos = std::move(builder.videos());
    movie->m_buttons = std::move(builder.buttons());
    movie->m_exports = std::move(builder.exports());
    movie->m_editTexts = std::move(builder.editTexts());
    movie->m_fontLibrary = std::move(builder.fontLibrary());
    movie->m_fileSize = movie->m_header.declaredLength;
    // One button is enough, whatever it holds. Player rebuilds a scripted movie from its start on
    // a backward seek instead of using later snapshots.
    movie->m_hasScripts = !movie->m_buttons.empty() || timelineHasScripts(movie->m_root);
    for (const auto &[id, sprite] : movie->m_sprites)
        movie->m_hasScripts = movie->m_hasScripts || timelineHasScripts(sprite);
    if (builder.background())
        movie->m_background = *builder.background();
    movie->m_recursionLimit = builder.recursionLimit();
    movie->m_usesNetwork = builder.usesNetwork();
    result.movie = std::move(movie);
    return result;
}

QRectF Movie::stageRect() const
{
    const swf::Rect &stage = m_header.stage;
    return QRectF(stage.xMin, stage.yMin, stage.width(), stage.height());
}

QSize Movie::stageSize() const
{
    const QRectF stage = stageRect();
    // A pixel is 20 twips: 11000 × 8000 twips give 550 × 400. A width of 5 twips rounds to 0 and
    // is raised to 1.
    return QSize(std::max(1, qRound(stage.width() / 20)), std::max(1, qRound(stage.height() / 20)));
}

double Movie::frameRate() const { return m_header.frameRate(); }

int Movie::frameCount() const { return m_root.frameCount(); }

QColor Movie::background() const { return m_background; }

const EditTextData *Movie::editTextOf(const DisplayObject &object) const
{
    // The object's own field comes before the movie's definition. A pointer from the definitions
    // is valid only as long as the movie.
    if (object.field)
        return object.field.get();
    const auto found = m_editTexts.find(object.characterId);
    return found == m_editTexts.end() ? nullptr : &found->second;
}

bool Movie::hasStreamSound() const
{
    // A stream format is enough, even when no frame has a block.
    return m_root.streamFormat || std::any_of(m_sprites.begin(), m_sprites.end(),
                                              [](const auto &sprite) { return bool(sprite.second.streamFormat); });
}

} // namespace playback
