#pragma once

#include <QWebEnginePage>

namespace player {

// The page that hosts the engine. Its main frame stays on the host page, the engine's console
// output goes nowhere, new windows go to the desktop's browser (never to the engine's own sites) and
// full screen is refused.
class RufflePage final : public QWebEnginePage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RufflePage)

public:
    RufflePage(QWebEngineProfile *profile, QObject *parent);

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                  const QString &sourceId) override;
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
};

} // namespace player
