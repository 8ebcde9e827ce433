#include "player/ruffle/schemehandler.h"

#include "player/ruffle/moviefile.h"
#include "player/ruffle/schemerequest.h"

#include <QIODevice>
#include <QWebEngineUrlRequestJob>

namespace player {

SchemeHandler::SchemeHandler(const QString &engineFolder, QObject *parent)
    : QWebEngineUrlSchemeHandler(parent), m_engineFolder(engineFolder)
{
}

void SchemeHandler::setMovieFolder(const QString &folder) { m_movieFolder = folder; }

void SchemeHandler::requestStarted(QWebEngineUrlRequestJob *job)
{
    const ServedFile file = resolveRequest(job->requestUrl(), m_engineFolder, m_movieFolder);
    std::unique_ptr<QIODevice> content = openServedFile(file);
    // Every movie, the first and any the movie loads, is checked again on the very file it is
    // served from: one swapped in after the player's own check is refused like any other.
    if (content && file.mimeType == movieMimeType && !holdsPlayableMovie(*content))
        content.reset();
    if (!content) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    content->setParent(job);
    job->reply(file.mimeType, content.release());
}

} // namespace player
