#include "player/ruffle/ruffleengine.h"

#include "base/zafreldemopublic.h"
#include "player/playertexts.h"
#include "player/process/failurenotice.h"
#include "player/ruffle/enginefiles.h"
#include "player/ruffle/engineprocesses.h"
#include "player/ruffle/moviecheck.h"
#include "player/ruffle/rufflehost.h"
#include "player/ruffle/rufflepage.h"
#include "player/ruffle/schemehandler.h"
#include "player/ruffle/schemerequest.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QStackedWidget>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace player {

namespace {

// How long a movie may take to show its first frame before the page says it does not respond.
constexpr int movieResponseTimeoutMs = 20000;

QString jsonText(const QJsonValue &value)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

} // namespace

RuffleEngine::RuffleEngine(QWidget *parent, const QString &engineFolder)
{
    // Helpers of an earlier engine that died after it was gone; a creation that fails leaves no
    // destructor to collect them.
    reapDeadEngineHelpers();
    const QString folder = player::engineFolder(engineFolder);
    requireEngineFiles(folder);

    RuffleHost host = newRuffleHost(folder);
    m_profile = std::move(host.profile);
    m_schemeHandler = host.schemeHandler;
    m_page = std::move(host.page);

    m_frame = std::make_unique<QStackedWidget>(parent);
    m_view = std::make_unique<QWebEngineView>(m_frame.get());
    m_view->setPage(m_page.get());
    // Only the engine's own menu: the web view's menu would offer browsing commands.
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    m_failure = newFailureNotice(m_frame.get());
    m_frame->addWidget(m_view.get());
    m_frame->addWidget(m_failure);
    m_frame->setFocusProxy(m_view.get());

    if (!loadRuffleHostPage(*m_page, QLatin1StringView("zafrelHost")))
        throw Error(strings::engineNotStarting());
    // The page's renderer exists once the page has loaded; the movie comes later.
    limitRendererMemory(m_page->renderProcessPid());
    QObject::connect(m_page.get(), &QWebEnginePage::renderProcessTerminated, m_page.get(),
                     [this](QWebEnginePage::RenderProcessTerminationStatus status) { rendererEnded(status); });
}

RuffleEngine::~RuffleEngine()
{
    // Helpers that died with a renderer of this engine end after it; none is left behind.
    reapDeadEngineHelpers();
}

void RuffleEngine::run(const QString &script) { m_page->runJavaScript(script); }

void RuffleEngine::showMessage(const QString &text)
{
    run(QStringLiteral("zafrelHost.showMessage(%1)").arg(jsonText(text)));
}

void RuffleEngine::rendererEnded(int status)
{
    // Killed, out of memory or crashed: the page is gone, and with it anything it could say.
    if (status == QWebEnginePage::NormalTerminationStatus)
        return;
    m_frame->setCurrentWidget(m_failure);
    reapDeadEngineHelpers();
}

void RuffleEngine::takeSettings(const PlayerSettings &settings)
{
    m_options = {
        {QStringLiteral("wmode"), settings.windowMode.toLower()},
        {QStringLiteral("quality"), settings.quality.toLower()},
        {QStringLiteral("scale"), settings.scale},
        // Show-all with bars: the whole stage, undistorted, nothing of what lies off the stage.
        {QStringLiteral("letterbox"), QStringLiteral("on")},
        {QStringLiteral("allowNetworking"), settings.allowNetworking.toLower()},
        {QStringLiteral("allowFullscreen"), settings.allowFullScreen},
        {QStringLiteral("splashScreen"), false},
        {QStringLiteral("unmuteOverlay"), QStringLiteral("hidden")},
        {QStringLiteral("base"), movieFolderUrl().toString(QUrl::FullyEncoded)},
    };
    // The engine builds its player now, before the movie is known: that is most of a movie's start.
    run(QStringLiteral("zafrelHost.prepare(%1)").arg(jsonText(m_options)));
}

void RuffleEngine::setMovie(const QString &moviePath)
{
    const QString fileName = QFileInfo(moviePath).fileName();
    m_schemeHandler->setMovieFolder(QFileInfo(moviePath).absolutePath());
    CheckedMovie movie = openCheckedMovie(moviePath);
    switch (movie.problem) {
    case MovieProblem::Unreadable:
        showMessage(texts::format(strings::movieUnreadable(), {fileName}));
        return;
    case MovieProblem::Damaged:
        showMessage(texts::format(strings::movieDamaged(), {fileName}));
        return;
    case MovieProblem::None:
        break;
    }
    m_schemeHandler->keepCheckedMovie(std::move(movie));
    QJsonObject options = m_options;
    options.insert(QStringLiteral("url"), movieUrl(moviePath).toString(QUrl::FullyEncoded));
    const QJsonObject pageTexts = {
        {QStringLiteral("notResponding"), strings::movieNotResponding()},
        {QStringLiteral("damaged"), texts::format(strings::movieDamaged(), {fileName})},
    };
    run(QStringLiteral("zafrelHost.load(%1, %2, %3)")
            .arg(jsonText(options), jsonText(pageTexts), QString::number(movieResponseTimeoutMs)));
}

void RuffleEngine::play()
{
    // Keys reach the movie only while the view has the focus.
    m_view->setFocus();
    run(QStringLiteral("zafrelHost.setPlaying(true)"));
}

void RuffleEngine::halt() { run(QStringLiteral("zafrelHost.setPlaying(false)")); }

QWidget *RuffleEngine::widget() { return m_frame.get(); }

} // namespace player
