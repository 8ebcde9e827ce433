/*
 * Puts a loaded movie behind the interface the control drives. open() turns a load result into an
 * engine or a reason for having none, and the commands that follow go straight to the one view,
 * which holds the play itself.
 */
#include "player/native/nativeengine.h"

#include "player/native/nativeview.h"

namespace player {

playback::Quality qualityFromSetting(const QString &setting)
{
    const QString name = setting.toLower();
    if (name == QLatin1String("low") || name == QLatin1String("autolow"))
        return playback::Quality::Low;
    if (name == QLatin1String("medium"))
        return playback::Quality::Medium;
    return playback::Quality::High;
}

std::unique_ptr<NativeEngine> NativeEngine::open(QWidget *parent, playback::LoadResult loaded,
                                                 playback::EngineFailure *why)
{
    // Without a movie, the result has to carry a failure: it is dereferenced unchecked once `why`
    // is given.
    if (!loaded.movie) {
        if (why)
            *why = *loaded.failure;
        return {};
    }
    return std::unique_ptr<NativeEngine>(new NativeEngine(parent, std::move(loaded.movie)));
}

NativeEngine::NativeEngine(QWidget *parent, std::shared_ptr<const playback::Movie> movie)
    : m_movie(std::move(movie)), m_view(new NativeView(parent, m_movie))
{
}

// The view is also its parent widget's child, and deleting it takes it off the parent's list. The
// engine must therefore go before that parent.
NativeEngine::~NativeEngine() { delete m_view; }

void NativeEngine::takeSettings(const PlayerSettings &settings)
{
    m_view->setQuality(qualityFromSetting(settings.quality));
}

// The movie was loaded before the engine was opened for it.
void NativeEngine::setMovie(const QString &) {}

void NativeEngine::play() { m_view->setRunning(true); }

void NativeEngine::halt() { m_view->setRunning(false); }

QWidget *NativeEngine::widget() { return m_view; }

void NativeEngine::setFailureHandler(FailureHandler handler) { m_view->setFailureHandler(std::move(handler)); }

} // namespace player
