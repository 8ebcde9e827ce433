#include "motorweb/enginehost.h"

#include "base/errors.h"
#include "base/zafreldemopublic.h"
#include "player/process/enginechannel.h"
#include "player/ruffle/ruffleengine.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>
#include <QWindow>

namespace motorweb {

using player::channel::LauncherLink;

namespace {

// Where the window waits until the launcher embeds it: beyond any screen.
constexpr QPoint offScreen{-20000, -20000};

} // namespace

EngineHost::EngineHost() : m_link([this](const player::channel::Message &message) { handle(message); }) {}

EngineHost::~EngineHost()
{
    // The engine goes first: its widget is a child of the window, which would otherwise delete it
    // while the engine still exists.
    m_engine.reset();
    m_window.reset();
}

bool EngineHost::start(const QString &engineFolder)
{
    // Bypassing the window manager, it is never framed or placed as a window of its own.
    m_window = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    m_window->setObjectName(QStringLiteral("enginePicture"));
    m_window->setWindowTitle(texts::engineProcessName());
    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    try {
        m_engine = std::make_unique<player::RuffleEngine>(m_window.get(), engineFolder);
    } catch (const Error &error) {
        LauncherLink::say(QLatin1String(player::channel::errorCommand), {{QStringLiteral("text"), error.message()}});
        return false;
    }
    layout->addWidget(m_engine->widget());
    // The web engine paints through a window of its own, titled "Offscreen"; screen readers list
    // every window as this process's frame, so each takes the process's name.
    for (QWindow *window : QGuiApplication::topLevelWindows())
        window->setTitle(texts::engineProcessName());
    reportRendererDeath();
    m_window->move(offScreen);
    m_window->show();
    LauncherLink::say(QLatin1String(player::channel::windowCommand),
                      {{QStringLiteral("id"), QString::number(quint64(m_window->winId()))}});
    LauncherLink::say(QLatin1String(player::channel::readyCommand));
    m_link.listen();
    return true;
}

void EngineHost::reportRendererDeath()
{
    // The engine shows the failure in its own window; the launcher, told, takes that window away.
    const auto *view = m_window->findChild<QWebEngineView *>();
    connect(view->page(), &QWebEnginePage::renderProcessTerminated, this,
            [](QWebEnginePage::RenderProcessTerminationStatus status) {
                if (status != QWebEnginePage::NormalTerminationStatus)
                    LauncherLink::say(QLatin1String(player::channel::failedCommand));
            });
}

void EngineHost::handle(const player::channel::Message &message)
{
    using namespace player::channel;
    if (message.command == QLatin1String(settingsCommand))
        m_engine->takeSettings(settingsFrom(message.arguments));
    else if (message.command == QLatin1String(movieCommand))
        m_engine->setMovie(message.arguments.value(QStringLiteral("path")).toString());
    else if (message.command == QLatin1String(playCommand))
        m_engine->play();
    else if (message.command == QLatin1String(haltCommand))
        m_engine->halt();
}

void chooseQuickBackend()
{
    if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
        return;
    // A render node is what a GPU driver gives; without one OpenGL runs in software.
    const bool hasGpu = !QDir(QStringLiteral("/dev/dri"))
                             .entryList({QStringLiteral("renderD*")}, QDir::System | QDir::Files | QDir::Dirs)
                             .isEmpty();
    if (!hasGpu)
        qputenv("QT_QUICK_BACKEND", "software");
}

} // namespace motorweb
