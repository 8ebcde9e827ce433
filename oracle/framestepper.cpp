/*
 * Drives a web page step by step from C++ by running scripts in it and waiting for their answers.
 * The constructor puts the stepper script into the profile, open() then shows the view and loads
 * the page, and only after that can resize(), evaluate() and follow() get answers from it. Each
 * wait spins a local event loop, so calls look synchronous while the web engine's events keep
 * being handled.
 */
#include "oracle/framestepper.h"

#include "player/ruffle/enginefiles.h"
#include "player/ruffle/rufflehost.h"
#include "player/ruffle/rufflepage.h"
#include "player/ruffle/schemehandler.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

namespace oracle {

namespace {

constexpr int answerTimeoutMs = 30000;
// Between two looks at the page: short, since a look is cheap next to a step.
constexpr int followIntervalMs = 2;

QString stepperScript()
{
    QFile file(QStringLiteral(":/oracle/stepper.js"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

FrameStepper::FrameStepper(const QString &engineFolder)
{
    player::RuffleHost host = player::newRuffleHost(player::engineFolder(engineFolder));
    m_profile = std::move(host.profile);
    m_schemeHandler = host.schemeHandler;
    m_page = std::move(host.page);

    QWebEngineScript stepper;
    stepper.setName(QStringLiteral("zafrel-frame-stepper"));
    stepper.setSourceCode(stepperScript());
    stepper.setInjectionPoint(QWebEngineScript::DocumentCreation);
    // Scripts in the main world share their globals with the page; in an isolated world
    // evaluate(), which runs in the main one, would not find zafrelFrames.
    stepper.setWorldId(QWebEngineScript::MainWorld);
    stepper.setRunsOnSubFrames(false);
    m_profile->scripts()->insert(stepper);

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
    return player::loadRuffleHostPage(*m_page, QLatin1StringView("zafrelFrames"));
}

void FrameStepper::serveMovieFolder(const QString &folder) { m_schemeHandler->setMovieFolder(folder); }

bool FrameStepper::resize(QSize size)
{
    m_view->resize(size);
    const QString check =
        QStringLiteral("window.innerWidth === %1 && window.innerHeight === %2").arg(size.width()).arg(size.height());
    QElapsedTimer waited;
    waited.start();
    // The limit is checked only between looks, and a look can itself wait that long: one begun at
    // 29,990 ms may end near 60 seconds.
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
    // An answer that came during the call has already quit the loop, which does nothing before
    // exec(); entering it then would wait out the whole timeout.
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
        // Only a changed step count is progress. With stallMs at 60000, a count that stays at 12
        // ends the loop once over a minute has passed, however many reports arrive; a report
        // without the count leaves the clock running too.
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
