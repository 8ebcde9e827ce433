#include "player/schemehandler.h"

#include "player/enginefiles.h"
#include "player/schemerequest.h"

#include <QFile>
#include <QWebEngineUrlRequestJob>

namespace player {

SchemeHandler::SchemeHandler(QObject *parent) : QWebEngineUrlSchemeHandler(parent) {}

void SchemeHandler::setMovieFolder(const QString &folder) { m_movieFolder = folder; }

void SchemeHandler::requestStarted(QWebEngineUrlRequestJob *job)
{
    const ServedFile file = resolveRequest(job->requestUrl(), engineFolder(), m_movieFolder);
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
