#pragma once

#include <QString>
#include <QWebEngineUrlSchemeHandler>

namespace player {

// Answers the page's requests on the player's scheme with what resolveRequest() allows, read from
// the file as opened and checked (openServedFile); a movie that cannot be one is refused.
class SchemeHandler final : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SchemeHandler)

public:
    // The engine's files are read from engineFolder, fixed for the handler's life.
    SchemeHandler(const QString &engineFolder, QObject *parent);

    void setMovieFolder(const QString &folder);
    void requestStarted(QWebEngineUrlRequestJob *job) override;

private:
    const QString m_engineFolder;
    QString m_movieFolder;
};

} // namespace player
