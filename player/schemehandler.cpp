/*
 * Serves the page's requests: resolveRequest() decides from the URL and the folders,
 * openServedFile() opens the content, and a null device fails the job.
 */
#include "player/schemehandler.h"

#include "player/schemerequest.h"

#include <QIODevice>
#include <QWebEngineUrlRequestJob>

namespace player {

SchemeHandler::SchemeHandler(const QString &engineFolder, QObject *parent)
    : QWebEngineUrlSchemeHandler(parent), m_engineFolder(engineFolder)
{
}

// The folder is read anew at each request, so it must be set before the page asks for the movie.
void SchemeHandler::setMovieFolder(const QString &folder) { m_movieFolder = folder; }

void SchemeHandler::requestStarted(QWebEngineUrlRequestJob *job)
{
    const ServedFile file = resolveRequest(job->requestUrl(), m_engineFolder, m_movieFolder);
    std::unique_ptr<QIODevice> content = openServedFile(file);
    if (!content) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    // Parented to the job, the device is deleted with it.
    content->setParent(job);
    job->reply(file.mimeType, content.release());
}

} // namespace player
