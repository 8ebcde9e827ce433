#include "player/ruffle/ruffleprocessengine.h"

#include "base/errors.h"
#include "player/controldata.h"
#include "player/playertexts.h"
#include "player/process/endingprocess.h"
#include "player/process/enginechannel.h"
#include "player/process/failurenotice.h"
#include "player/ruffle/embeddedfocus.h"
#include "player/ruffle/enginefiles.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

namespace player {

namespace {

// How long the process may take to bring up the web engine with the engine's page in it.
constexpr int startTimeoutMs = 30000;
// Only X11 lets one process's window be drawn inside another's.
bool canEmbedWindows() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// Owned by the application, so that it goes with it at the latest.
QPointer<QProcess> &warmProcess()
{
    static QPointer<QProcess> process;
    return process;
}

// The place, every field filled in.
EngineProcessPlace resolved(const EngineProcessPlace &place)
{
    return {engineProgram(place.program, QStringLiteral("zafrel-motorweb")), engineFolder(place.engineFolder)};
}

std::unique_ptr<QProcess> startProcess(const EngineProcessPlace &place)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(place.program, {QStringLiteral("--engine-folder"), place.engineFolder});
    return process;
}

// The place the waiting process was started from; it serves no other.
EngineProcessPlace &warmPlace()
{
    static EngineProcessPlace place;
    return place;
}

} // namespace

RuffleProcessEngine::RuffleProcessEngine(QWidget *parent, const EngineProcessPlace &place)
{
    const EngineProcessPlace from = resolved(place);
    // The same words as when the engine ran in this process: the folder and the files it lacks.
    requireEngineFiles(from.engineFolder);
    m_area = new QWidget(parent);
    m_area->setObjectName(QStringLiteral("engineProcessArea"));
    auto *layout = new QVBoxLayout(m_area);
    layout->setContentsMargins(0, 0, 0, 0);

    if (warmProcess() && warmPlace() == from && warmProcess()->state() != QProcess::NotRunning) {
        m_process.reset(warmProcess().data());
        m_process->setParent(nullptr);
        warmProcess().clear();
    } else {
        m_process = startProcess(from);
    }
    dropWarmEngineProcess();

    QEventLoop loop;
    QString error;
    bool ready = false;
    quintptr windowId = 0;
    const auto readArrived = [&] {
        readMessages([&](const QString &command, const QJsonObject &arguments) {
            if (command == QLatin1String(channel::windowCommand))
                windowId = quintptr(arguments.value(QStringLiteral("id")).toString().toULongLong());
            else if (command == QLatin1String(channel::errorCommand))
                error = arguments.value(QStringLiteral("text")).toString();
            ready = command == QLatin1String(channel::readyCommand);
            const bool done = ready || !error.isEmpty();
            if (done)
                loop.quit();
            return done;
        });
    };
    QObject::connect(m_process.get(), &QProcess::readyReadStandardOutput, &loop, readArrived);
    QObject::connect(m_process.get(), &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(m_process.get(), &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(startTimeoutMs, &loop, &QEventLoop::quit);
    // A process started ahead may have said everything already.
    readArrived();
    // The user's clicks wait: nothing else may start while the player comes up.
    if (!ready && error.isEmpty() && m_process->state() != QProcess::NotRunning)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    m_process->disconnect(&loop);
    if (!ready || windowId == 0) {
        finishProcess();
        delete m_area;
        throw Error(error.isEmpty() ? strings::engineNotStarting() : error);
    }
    embed(windowId);
    watchPlay();
}

RuffleProcessEngine::~RuffleProcessEngine()
{
    removePicture();
    finishProcess();
    delete m_area;
}

void RuffleProcessEngine::embed(quintptr windowId)
{
    if (!canEmbedWindows())
        return;
    m_picture = QWindow::fromWinId(windowId);
    QWidget *container = QWidget::createWindowContainer(m_picture, m_area);
    container->setObjectName(QStringLiteral("enginePicture"));
    // With the focus the container hands the keyboard to the engine's window.
    container->setFocusPolicy(Qt::StrongFocus);
    m_area->layout()->addWidget(container);
    m_area->setFocusProxy(container);
    new EmbeddedFocus(container, windowId);
}

void RuffleProcessEngine::watchPlay()
{
    QObject::connect(m_process.get(), &QProcess::readyReadStandardOutput, m_area, [this] {
        readMessages([this](const QString &command, const QJsonObject &) {
            const bool failed = command == QLatin1String(channel::failedCommand);
            if (failed)
                fail();
            return failed;
        });
    });
    // Killed, crashed or ended on its own: the process has taken its window with it.
    QObject::connect(m_process.get(), &QProcess::finished, m_area, [this] { fail(); });
}

void RuffleProcessEngine::fail()
{
    finishProcess();
    removePicture();
    auto *notice = newFailureNotice(m_area);
    m_area->layout()->addWidget(notice);
    m_area->setFocusProxy(nullptr);
    notice->show();
}

void RuffleProcessEngine::removePicture()
{
    if (m_picture) {
        // Out of this process's window before that goes, which would take the engine's window with
        // it while its process still draws in it.
        m_picture->hide();
        m_picture->setParent(nullptr);
        delete m_picture;
    }
    if (m_area)
        delete m_area->findChild<QWidget *>(QStringLiteral("enginePicture"));
}

void RuffleProcessEngine::finishProcess()
{
    // What the process does from now on is no longer the play's.
    if (m_process)
        m_process->disconnect(m_area);
    // A closed input tells the process to end; the window that closed does not wait for it.
    endProcess(std::move(m_process));
}

void warmEngineProcess(const EngineProcessPlace &place)
{
    const EngineProcessPlace from = resolved(place);
    if (warmProcess() && warmPlace() == from)
        return;
    dropWarmEngineProcess();
    if (!missingEngineFiles(from.engineFolder).isEmpty())
        return;
    warmPlace() = from;
    warmProcess() = startProcess(from).release();
    // With the settings every player window starts with, the engine builds its player ahead; a
    // window with other settings has it built anew.
    warmProcess()->write(
        channel::encode(QLatin1String(channel::settingsCommand),
                        channel::settingsArguments(settingsFrom(parseControlData(storedControlData())))));
    warmProcess()->setParent(QCoreApplication::instance());
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, warmProcess().data(),
                     [] { dropWarmEngineProcess(); });
}

void dropWarmEngineProcess()
{
    if (!warmProcess())
        return;
    std::unique_ptr<QProcess> process(warmProcess().data());
    warmProcess().clear();
    process->setParent(nullptr);
    process->disconnect(QCoreApplication::instance());
    endProcess(std::move(process));
}

void RuffleProcessEngine::readMessages(
    const std::function<bool(const QString &command, const QJsonObject &arguments)> &until)
{
    m_pending += m_process->readAllStandardOutput();
    for (qsizetype end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n')) {
        const QByteArray line = m_pending.left(end);
        m_pending.remove(0, end + 1);
        if (const std::optional<channel::Message> message = channel::decode(line))
            if (until(message->command, message->arguments))
                return;
    }
}

void RuffleProcessEngine::send(const QByteArray &message)
{
    if (m_process)
        m_process->write(message);
}

void RuffleProcessEngine::takeSettings(const PlayerSettings &settings)
{
    send(channel::encode(QLatin1String(channel::settingsCommand), channel::settingsArguments(settings)));
}

void RuffleProcessEngine::setMovie(const QString &moviePath)
{
    send(channel::encode(QLatin1String(channel::movieCommand), {{QStringLiteral("path"), moviePath}}));
}

void RuffleProcessEngine::play()
{
    // Keys reach the movie only while the engine's window has the focus.
    if (m_area->focusProxy())
        m_area->setFocus();
    send(channel::encode(QLatin1String(channel::playCommand)));
}

void RuffleProcessEngine::halt() { send(channel::encode(QLatin1String(channel::haltCommand))); }

QWidget *RuffleProcessEngine::widget() { return m_area; }

qint64 RuffleProcessEngine::processId() const { return m_process ? m_process->processId() : 0; }

} // namespace player
