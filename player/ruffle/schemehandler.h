#pragma once

#include "player/ruffle/moviecheck.h"

#include <QString>
#include <QWebEngineUrlSchemeHandler>

namespace player {

// Answers the page's requests on the player's scheme with what resolveRequest() allows, as
// ServedFiles reads it.
class SchemeHandler final : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SchemeHandler)

public:
    // The engine's files are read from engineFolder, fixed for the handler's life.
    SchemeHandler(const QString &engineFolder, QObject *parent);

    // The folder of the movie to play; what was kept for the movie before is dropped.
    void setMovieFolder(const QString &folder);
    // The movie to play, opened and checked already: the page's first request for it gets this file.
    void keepCheckedMovie(CheckedMovie movie);
    void requestStarted(QWebEngineUrlRequestJob *job) override;

private:
    const QString m_engineFolder;
    QString m_movieFolder;
    ServedFiles m_files;
};

} // namespace player
