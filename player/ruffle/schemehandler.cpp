/*
 * Answers the page's requests: resolveRequest() judges the URL against the two folders, m_files
 * opens what it allowed, and the job gets that device or RequestDenied.
 */
#include "player/ruffle/schemehandler.h"

#include "player/ruffle/schemerequest.h"

#include <QIODevice>
#include <QWebEngineUrlRequestJob>

namespace player {

SchemeHandler::SchemeHandler(const QString &engineFolder, QObject *parent)
    : QWebEngineUrlSchemeHandler(parent), m_engineFolder(engineFolder)
{
}

// Comes before keepCheckedMovie() for the same movie, since a movie handed over earlier is
// forgotten here.
void SchemeHandler::setMovieFolder(const QString &folder)
{
    m_movieFolder = folder;
    m_files.forgetCheckedMovie();
}

void SchemeHandler::keepCheckedMovie(CheckedMovie movie) { m_files.keepCheckedMovie(std::move(movie)); }

void SchemeHandler::requestStarted(QWebEngineUrlRequestJob *job)
{
    const ServedFile file = resolveRequest(job->requestUrl(), m_engineFolder, m_movieFolder);
    std::unique_ptr<QIODevice> served = m_files.open(file);
    if (!served) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    // The job owns the device before release() lets go of it, so the device lives while the job
    // reads from it.
    served->setParent(job);
    job->reply(file.mimeType, served.release());
}

} // namespace player
