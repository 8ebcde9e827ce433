#include "player/ruffle/rufflepage.h"

#include "player/ruffle/schemerequest.h"

#include <QDesktopServices>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineNewWindowRequest>

namespace player {

namespace {

struct EngineSite
{
    const char *host;
    const char *pathPrefix;
};

// The engine's own pages, which its menu and panels link to: nothing there for the course's user.
constexpr EngineSite engineSites[] = {
    {"ruffle.rs", "/"},
    {"github.com", "/ruffle-rs"},
    {"discord.gg", "/"},
};

bool isEngineSite(const QUrl &url)
{
    const QString host = url.host().toLower();
    for (const EngineSite &site : engineSites) {
        const QLatin1String siteHost(site.host);
        if ((host == siteHost || host.endsWith(QLatin1Char('.') + siteHost)) &&
            url.path().startsWith(QLatin1String(site.pathPrefix)))
            return true;
    }
    return false;
}

// A web address the desktop's browser may open: the movie's own links, never the engine's.
bool isWebAddress(const QUrl &url)
{
    return (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")) && !isEngineSite(url);
}

} // namespace

RufflePage::RufflePage(QWebEngineProfile *profile, QObject *parent) : QWebEnginePage(profile, parent)
{
    connect(this, &QWebEnginePage::fullScreenRequested, this,
            [](QWebEngineFullScreenRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::newWindowRequested, this, [](QWebEngineNewWindowRequest &request) {
        if (isWebAddress(request.requestedUrl()))
            QDesktopServices::openUrl(request.requestedUrl());
    });
}

void RufflePage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &) {}

bool RufflePage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    if (type == NavigationTypeTyped && isMainFrame && url == pageUrl())
        return true;
    // A link the user follows on the engine's error panel opens in the browser, not in the player.
    if (type == NavigationTypeLinkClicked && isWebAddress(url))
        QDesktopServices::openUrl(url);
    return false;
}

} // namespace player
