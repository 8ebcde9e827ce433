#include "oracle/framestepper.h"

#include "player/enginefiles.h"
#include "player/rufflepage.h"
#include "player/schemehandler.h"
#include "player/schemerequest.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace oracle {

namespace {

constexpr int pageStartTimeoutMs = 30000;
constexpr int answerTimeoutMs = 30000;
// Between two looks at the page: short, since a look is cheap next to a step.
constexpr int followIntervalMs = 2;

QString stepperScript()
{
    QFile file(QStringLiteral(":/oracle/stepper.js"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

FrameStepper::FrameStepper()
{
    m_profile = std::make_unique<QWebEngineProfile>();
    m_profile->setHttpAcceptLanguage(QStringLiteral("es-ES,es"));
    m_schemeHandler = new player::SchemeHandler(player::engineFolder(), m_profile.get());
    m_profile->installUrlSchemeHandler(player::schemeName, m_schemeHandler);

    QWebEngineScript stepper;
    stepper.setName(QStringLiteral("zafrel-frame-stepper"));
    stepper.setSourceCode(stepperScript());
    stepper.setInjectionPoint(QWebEngineScript::DocumentCreation);
    stepper.setWorldId(QWebEngineScript::MainWorld);
    stepper.setRunsOnSubFrames(false);
    m_profile->scripts()->insert(stepper);

    m_page = std::make_unique<player::RufflePage>(m_profile.get(), nullptr);
    QWebEngineSettings *settings = m_page->settings();
    settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    settings->setAttribute(QWebEngineSettings::ShowScrollBars, false);

    m_view = std::make_unique<QWebEngineView>();
    m_view->setPage(m_page.get());
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
}

FrameStepper::~FrameStepper() = default;

bool FrameStepper::open()
{
    // The engine pauses a movie whose page is hidden, so the view is shown (on the offscreen
    // platform nothing appears).
    m_view->show();
    QEventLoop loop;
    bool ready = false;
    QObject::connect(m_page.get(), &QWebEnginePage::loadFinished, &loop, [&](bool ok) {
        if (!ok) {
            loop.quit();
            return;
        }
        m_page->runJavaScript(QStringLiteral("typeof window.zafrelFrames === 'object' && "
                                             "typeof window.RufflePlayer.newest === 'function' && "
                                             "window.RufflePlayer.newest() !== null"),
                              [&](const QVariant &result) {
                                  ready = result.toBool();
                                  loop.quit();
                              });
    });
    QObject::connect(m_page.get(), &QWebEnginePage::renderProcessTerminated, &loop, &QEventLoop::quit);
    QTimer::singleShot(pageStartTimeoutMs, &loop, &QEventLoop::quit);
    m_page->load(player::pageUrl());
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return ready;
}

void FrameStepper::serveMovieFolder(const QString &folder) { m_schemeHandler->setMovieFolder(folder); }

bool FrameStepper::resize(QSize size)
{
    m_view->resize(size);
    const QString check =
        QStringLiteral("window.innerWidth === %1 && window.innerHeight === %2").arg(size.width()).arg(size.height());
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < answerTimeoutMs) {
        if (evaluate(check).toBool())
            return true;
        QEventLoop pause;
        QTimer::singleShot(followIntervalMs, &pause, &QEventLoop::quit);
        pause.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return false;
}

QVariant FrameStepper::evaluate(const QString &script)
{
    QEventLoop loop;
    QVariant value;
    bool answered = false;
    m_page->runJavaScript(script, [&](const QVariant &result) {
        value = result;
        answered = true;
        loop.quit();
    });
    QTimer::singleShot(answerTimeoutMs, &loop, &QEventLoop::quit);
    if (!answered)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return answered ? value : QVariant();
}

bool FrameStepper::follow(const std::function<bool(const QVariantMap &report)> &handle, int stallMs)
{
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    QVariant lastSteps;
    for (;;) {
        const QVariant answer = evaluate(QStringLiteral("zafrelFrames.take()"));
        if (!answer.isValid())
            return false;
        const QVariantMap report = answer.toMap();
        if (handle(report))
            return true;
        if (report.value(QStringLiteral("steps")) != lastSteps) {
            lastSteps = report.value(QStringLiteral("steps"));
            sinceProgress.restart();
        } else if (sinceProgress.elapsed() > stallMs) {
            return false;
        }
        QEventLoop pause;
        QTimer::singleShot(followIntervalMs, &pause, &QEventLoop::quit);
        pause.exec(QEventLoop::ExcludeUserInputEvents);
    }
}

} // namespace oracle
