/*
 * Plays a movie in a separate process and presents it as a PlayerEngine. A process started ahead
 * waits in a single slot; open() takes it when it fits or starts a new one, then waits for its
 * answer. After that the process's messages go to the picture, the failure handler or the
 * desktop's browser, and commands go back through send(). When the process is gone, a notice
 * replaces the picture.
 */
#include "player/motor/motorengine.h"

#include "player/motor/motorpicture.h"
#include "player/motor/motorprocess.h"
#include "player/process/failurenotice.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

namespace player {

namespace {

// Owned by the application, so that it goes with it at the latest.
QPointer<MotorProcess> &warmProcess()
{
    static QPointer<MotorProcess> process;
    return process;
}

std::unique_ptr<MotorProcess> takeWarm(const QString &program, const QString &moviePath)
{
    // The slot is emptied whether or not the process fits. One that does not fit is destroyed by
    // this pointer at the early return.
    std::unique_ptr<MotorProcess> process(warmProcess().data());
    warmProcess().clear();
    if (!process)
        return {};
    // The caller owns the process from here on; with its parent left in place the application
    // would delete it as well.
    process->setParent(nullptr);
    // Removes the `refused` callback connected in warmMotorProcess(), since open() reports a
    // refusal itself.
    process->disconnect(QCoreApplication::instance());
    // Started for another movie, or for this file as it was before it changed: of no use.
    if (process->program() != program || process->stamp() != stampOf(moviePath) ||
        process->answer() == MotorProcess::Answer::Gone)
        return {};
    return process;
}

} // namespace

void warmMotorProcess(const QString &program, const QString &moviePath, std::function<void()> refused)
{
    // The process already waiting is kept along with the `refused` it was started with; the one
    // passed now is not connected.
    if (warmProcess() && warmProcess()->program() == program && warmProcess()->stamp() == stampOf(moviePath))
        return;
    dropWarmMotorProcess();
    auto *process = new MotorProcess(program, moviePath);
    process->setParent(QCoreApplication::instance());
    warmProcess() = process;
    // The application is the context, which is what lets takeWarm() cut this connection by naming
    // the receiver.
    QObject::connect(process, &MotorProcess::answered, QCoreApplication::instance(), [process, refused] {
        if (process->answer() == MotorProcess::Answer::Refused && refused)
            refused();
    });
    // aboutToQuit is sent before the application object is destroyed, so a process still waiting
    // ends while the application is whole.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, process,
                     [] { dropWarmMotorProcess(); });
}

void dropWarmMotorProcess()
{
    std::unique_ptr<MotorProcess> process(warmProcess().data());
    warmProcess().clear();
    if (process)
        process->setParent(nullptr);
}

std::unique_ptr<MotorEngine> MotorEngine::open(QWidget *parent, const QString &program, const QString &moviePath,
                                               playback::EngineFailure *why)
{
    std::unique_ptr<MotorProcess> process = takeWarm(program, moviePath);
    dropWarmMotorProcess();
    if (!process)
        process = std::make_unique<MotorProcess>(program, moviePath);
    // Only a refusal gives null and so sends the movie to the fallback. A process that has gone
    // still yields an engine, whose constructor shows the failure notice.
    if (process->waitForAnswer() == MotorProcess::Answer::Refused) {
        if (why)
            *why = process->refusal();
        return {};
    }
    // The constructor is private, so make_unique cannot call it.
    return std::unique_ptr<MotorEngine>(new MotorEngine(parent, std::move(process)));
}

MotorEngine::MotorEngine(QWidget *parent, std::unique_ptr<MotorProcess> process)
    : m_process(std::move(process)), m_area(new QWidget(parent))
{
    m_area->setObjectName(QStringLiteral("motorArea"));
    auto *layout = new QVBoxLayout(m_area);
    layout->setContentsMargins(0, 0, 0, 0);
    // Returns before the signals are connected, so a process that did not load the movie has only
    // the notice to show.
    if (m_process->answer() != MotorProcess::Answer::Loaded) {
        fail();
        return;
    }
    m_picture = new MotorPicture(m_area, *m_process);
    layout->addWidget(m_picture);
    m_area->setFocusProxy(m_picture);
    // The area is the context of both connections, so neither handler runs once it has been
    // deleted.
    QObject::connect(m_process.get(), &MotorProcess::arrived, m_area, [this](const channel::Message &message) {
        if (message.command == QLatin1String(channel::urlCommand)) {
            const QUrl address(message.arguments.value(QStringLiteral("address")).toString());
            // The address comes from the movie. Other schemes are ignored, so that a file:
            // address, for example, is not opened on the desktop.
            if (address.scheme() == QLatin1String("http") || address.scheme() == QLatin1String("https"))
                QDesktopServices::openUrl(address);
        } else if (message.command == QLatin1String(channel::failureCommand)) {
            if (m_onFailure)
                m_onFailure(channel::failureFrom(message.arguments));
        } else if (m_picture) {
            m_picture->take(message);
        }
    });
    QObject::connect(m_process.get(), &MotorProcess::gone, m_area, [this] { fail(); });
}

MotorEngine::~MotorEngine()
{
    m_process.reset();
    delete m_area;
}

void MotorEngine::fail()
{
    // Read before the picture is deleted, because its focus goes with it. The picture is null when
    // the constructor calls this.
    const bool hadFocus = m_picture && m_picture->hasFocus();
    delete m_picture;
    auto *notice = newFailureNotice(m_area);
    m_area->layout()->addWidget(notice);
    m_area->setFocusProxy(nullptr);
    notice->show();
    if (hadFocus)
        m_area->setFocus();
}

void MotorEngine::takeSettings(const PlayerSettings &settings)
{
    m_process->send(QLatin1String(channel::settingsCommand), channel::settingsArguments(settings));
}

// The process was started for the movie.
void MotorEngine::setMovie(const QString &) {}

void MotorEngine::play() { m_process->send(QLatin1String(channel::playCommand)); }

void MotorEngine::halt() { m_process->send(QLatin1String(channel::haltCommand)); }

QWidget *MotorEngine::widget() { return m_area; }

qint64 MotorEngine::processId() const { return m_process->processId(); }

} // namespace player
