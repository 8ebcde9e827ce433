#include "player/schemehandler.h"

#include "player/schemerequest.h"

#include <QFile>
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
    if (file.source == ServedFile::Source::Refused) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    auto *content = new QFile(file.path, job);
    if (!content->open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    job->reply(file.mimeType, content);
}

} // namespace player
