#include "player/ruffle/playerprocess.h"

#include "player/ruffle/schemerequest.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QWebEngineUrlScheme>

#include <unistd.h>

namespace player {

namespace {

void registerScheme()
{
    QWebEngineUrlScheme scheme(schemeName);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Secure, so that the engine gets storage and the clipboard; not local, so that the page
    // cannot read the machine's files other than through this scheme.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

void setEngineFlags()
{
    // Spanish for the engine's menus and panels, which follow the browser's language; no log
    // output from the browser on the console.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    flags += " --lang=es --log-level=3";
    // The narration with the picture: the engine mixes its sound two buffers ahead, on top of the
    // browser's own output buffer of 512 frames; half of that takes about 25 ms off the sound's lag.
    flags += " --audio-buffer-size=256";
    // The browser's sandbox refuses to start as root; a user's run keeps it. Without the sandbox
    // the renderers need no zygote: each starts afresh from this process, so a player started
    // after the web engine's helper processes have died still gets one.
    if (geteuid() == 0)
        flags += " --no-sandbox --no-zygote";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
}

} // namespace

void prepareProcess()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The web engine lists its settings at start; nobody is there to read them.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    registerScheme();
    setEngineFlags();
}

} // namespace player
