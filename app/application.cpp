/*
 * Delivers events through Qt and turns an escaping exception into a false result: SilentAbort
 * passes without a box, a std::exception shows its text first.
 */
#include "app/application.h"

#include "base/errors.h"
#include "base/messageboxes.h"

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
