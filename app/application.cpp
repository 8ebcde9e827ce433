#include "application.h"

#include "errors.h"
#include "messageboxes.h"

ZafrelApplication::ZafrelApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool ZafrelApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const SilentAbort &) {
    } catch (const std::exception &error) {
        shell::showErrorBox(QString::fromUtf8(error.what()));
    }
    return false;
}
