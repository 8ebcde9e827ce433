/*
 * Stops standard exceptions at event delivery, and sets up the application object in the order its
 * parts need.
 */
#include "base/application.h"

#include "base/errors.h"
#include "base/fonts.h"
#include "base/messageboxes.h"
#include "base/windowsystem.h"
#include "base/zafreldemopublic.h"

#include <QIcon>

ZafrelApplication::ZafrelApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool ZafrelApplication::notify(QObject *receiver, QEvent *event)
{
    // SilentAbort also derives from std::exception, so its handler must come first or it would
    // show a box.
    try {
        return QApplication::notify(receiver, event);
    } catch (const SilentAbort &) {
    } catch (const std::exception &error) {
        shell::showErrorBox(QString::fromUtf8(error.what()));
    }
    return false;
}

std::unique_ptr<ZafrelApplication> prepareApplication(int &argc, char **argv)
{
    // Qt reads the platform variable while constructing the application object, so it must be set
    // before that.
    windowsystem::choosePlatform();
    auto application = std::make_unique<ZafrelApplication>(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("zafrel9demo"));
    // The desktop entry's name: on Wayland the desktop finds the window's icon and name by it.
    QGuiApplication::setDesktopFileName(QStringLiteral(ZAFREL_APP_ID));
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/zafrel9demo-16.svg"), QSize(16, 16));
    icon.addFile(QStringLiteral(":/icons/zafrel9demo-32.svg"), QSize(32, 32));
    QGuiApplication::setWindowIcon(icon);

    // The title comes from the string table, which installs into the application object made
    // above.
    texts::installStringTable();
    shell::setApplicationTitle(texts::applicationTitle());
    fonts::install();
    return application;
}
