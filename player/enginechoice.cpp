/*
 * Passes the player's commands to one engine at a time, native or fallback, and keeps the
 * settings, the movie and the play state so that a replacement can be brought to the same point.
 * setMovie() picks the engine, adopt() replays the kept state into it, and fallBack() swaps a
 * failed native engine for the fallback.
 */
#include "player/enginechoice.h"

#include <QLoggingCategory>
#include <QStackedLayout>
#include <QTimer>

namespace player {

namespace {

Q_LOGGING_CATEGORY(engineChoice, "zafrel.player")

void logFailure(const QString &moviePath, const playback::EngineFailure &failure)
{
    const QString outcome = failure.wantsAnotherEngine() ? QStringLiteral(" goes to Ruffle: ") : QStringLiteral(": ");
    qCInfo(engineChoice).noquote().nospace() << moviePath << outcome << playback::failureText(failure);
}

} // namespace

ChoosingEngine::ChoosingEngine(QWidget *parent, NativeOpener openNative, EngineFactory createFallback)
    : m_openNative(std::move(openNative)), m_createFallback(std::move(createFallback)), m_area(new QWidget(parent))
{
    m_area->setObjectName(QStringLiteral("engineArea"));
    auto *layout = new QStackedLayout(m_area);
    layout->setContentsMargins(0, 0, 0, 0);
}

ChoosingEngine::~ChoosingEngine()
{
    // The engine goes while the area holding its widget still exists. The area is a QPointer, so
    // the delete does nothing when the parent has already destroyed it.
    m_engine.reset();
    delete m_area;
}

void ChoosingEngine::takeSettings(const PlayerSettings &settings)
{
    m_settings = settings;
    if (m_engine)
        m_engine->takeSettings(settings);
}

void ChoosingEngine::setMovie(const QString &moviePath)
{
    m_movie = moviePath;
    playback::EngineFailure why;
    std::unique_ptr<PlayerEngine> native = m_openNative(m_area, moviePath, &why);
    m_native = native != nullptr;
    if (!m_native)
        logFailure(moviePath, why);
    // m_native must be settled by now: adopt() reads it to decide whether to install the failure
    // handler.
    adopt(m_native ? std::move(native) : m_createFallback(m_area));
}

void ChoosingEngine::adopt(std::unique_ptr<PlayerEngine> engine)
{
    m_engine = std::move(engine);
    if (m_native) {
        // The failure is reported from inside the native engine's own work: the switch waits until
        // that has returned. The area is the context, so nothing runs once this engine is gone.
        m_engine->setFailureHandler([this](const playback::EngineFailure &failure) {
            logFailure(m_movie, failure);
            if (failure.wantsAnotherEngine())
                QTimer::singleShot(0, m_area, [this] { fallBack(); });
        });
    }
    if (m_settings)
        m_engine->takeSettings(*m_settings);
    // m_playing starts false, so with setMovie() before play() the engine gets halt, then the
    // movie, and play() only when the player asks. It thus knows that it is stopped before it has
    // a movie.
    if (!m_playing)
        m_engine->halt();
    m_engine->setMovie(m_movie);
    if (m_playing)
        m_engine->play();
    // The cast holds because the constructor gave the area this very layout.
    auto *layout = static_cast<QStackedLayout *>(m_area->layout());
    layout->addWidget(m_engine->widget());
    layout->setCurrentWidget(m_engine->widget());
    m_area->setFocusProxy(m_engine->widget());
}

void ChoosingEngine::fallBack()
{
    // Several failures can each queue a call before the first one runs. The first clears m_native
    // and the later ones end here, so the fallback is not replaced by another.
    if (!m_native)
        return;
    m_native = false;
    // Asked before the engine is destroyed, since the focus is lost with its widget. hasFocus()
    // follows the focus proxy, so a focused picture inside the widget counts too.
    const bool hadFocus = m_engine->widget()->hasFocus();
    m_engine.reset();
    adopt(m_createFallback(m_area));
    if (hadFocus)
        m_engine->widget()->setFocus();
}

void ChoosingEngine::play()
{
    m_playing = true;
    if (m_engine)
        m_engine->play();
}

void ChoosingEngine::halt()
{
    m_playing = false;
    if (m_engine)
        m_engine->halt();
}

QWidget *ChoosingEngine::widget() { return m_area; }

} // namespace player
