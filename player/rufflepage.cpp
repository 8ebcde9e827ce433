/*
 * Keeps the web view on the player's own page: it accepts only the explicit load of pageUrl() in
 * the main frame. Web addresses from clicked links or new-window requests go to the desktop's
 * browser, full screen is rejected, and console messages are discarded.
 */
#include "player/rufflepage.h"

#include "player/schemerequest.h"

#include <QDesktopServices>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineNewWindowRequest>

namespace player {

namespace {

bool isWebAddress(const QUrl &url)
{
    return url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http");
}

} // namespace

RufflePage::RufflePage(QWebEngineProfile *profile, QObject *parent) : QWebEnginePage(profile, parent)
{
    connect(this, &QWebEnginePage::fullScreenRequested, this,
            [](QWebEngineFullScreenRequest request) { request.reject(); });
    // No window opens inside the player, because the request is never given a page through
    // openIn(); addresses other than http and https are dropped.
    connect(this, &QWebEnginePage::newWindowRequested, this, [](QWebEngineNewWindowRequest &request) {
        if (isWebAddress(request.requestedUrl()))
            QDesktopServices::openUrl(request.requestedUrl());
    });
}

void RufflePage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &) {}

bool RufflePage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    // NavigationTypeTyped is what a load started by the program reports, so a link or script
    // leading to the same URL is not accepted.
    if (type == NavigationTypeTyped && isMainFrame && url == pageUrl())
        return true;
    // A link the user follows on the engine's error panel opens in the browser, not in the player.
    if (type == NavigationTypeLinkClicked && isWebAddress(url))
        QDesktopServices::openUrl(url);
    return false;
}

} // namespace player
