#include "player/ruffle/rufflehost.h"

#include "player/ruffle/rufflepage.h"
#include "player/ruffle/schemehandler.h"
#include "player/ruffle/schemerequest.h"

#include <QEventLoop>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace player {

namespace {

// How long the web engine may take to bring up the host page with the engine's script in it.
constexpr int pageStartTimeoutMs = 30000;

} // namespace

RuffleHost newRuffleHost(const QString &engineFolder)
{
    RuffleHost host;
    // No storage name: the profile keeps everything in memory, so nothing reaches the disk and no
    // state passes from one play to the next.
    host.profile = std::make_unique<QWebEngineProfile>();
    // The engine's page texts follow any Spanish; its player menu only the exact name es-ES.
    host.profile->setHttpAcceptLanguage(QStringLiteral("es-ES,es"));
    host.schemeHandler = new SchemeHandler(engineFolder, host.profile.get());
    host.profile->installUrlSchemeHandler(schemeName, host.schemeHandler);

    host.page = std::make_unique<RufflePage>(host.profile.get(), nullptr);
    QWebEngineSettings *settings = host.page->settings();
    settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    settings->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    return host;
}

bool loadRuffleHostPage(QWebEnginePage &page, QLatin1StringView hostObject)
{
    QEventLoop loop;
    bool ready = false;
    QObject::connect(&page, &QWebEnginePage::loadFinished, &loop, [&](bool ok) {
        if (!ok) {
            loop.quit();
            return;
        }
        page.runJavaScript(QStringLiteral("typeof window.%1 === 'object' && "
                                          "typeof window.RufflePlayer.newest === 'function' && "
                                          "window.RufflePlayer.newest() !== null")
                               .arg(hostObject),
                           [&](const QVariant &result) {
                               ready = result.toBool();
                               loop.quit();
                           });
    });
    QObject::connect(&page, &QWebEnginePage::renderProcessTerminated, &loop, &QEventLoop::quit);
    QTimer::singleShot(pageStartTimeoutMs, &loop, &QEventLoop::quit);
    page.load(pageUrl());
    // The user's clicks wait: nothing else may start while the player comes up.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return ready;
}

} // namespace player
