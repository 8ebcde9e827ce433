/*
 * Shows the program's two kinds of modal box, both built by execBox and captioned with one
 * process-wide title; setApplicationTitle has to run before the first box for that caption to be
 * filled in.
 */
#include "base/messageboxes.h"

#include <QMessageBox>

namespace shell {
namespace {

QString &storedTitle()
{
    static QString title;
    return title;
}

void execBox(QMessageBox::Icon icon, QWidget *owner, const QString &text)
{
    // The program's texts break their lines with CR LF; a Qt label breaks at LF alone.
    QMessageBox box(icon, applicationTitle(), QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")),
                    QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

} // namespace

void setApplicationTitle(const QString &title) { storedTitle() = title; }

QString applicationTitle() { return storedTitle(); }

QString errorBoxText(const QString &message)
{
    // The order is by character code: "a" (97) gets the dot, "!" (33) and "." (46) do not. The
    // emptiness test comes first because back() needs a character.
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void showErrorBox(const QString &message) { execBox(QMessageBox::Critical, nullptr, errorBoxText(message)); }

void showMessage(QWidget *owner, const QString &text) { execBox(QMessageBox::NoIcon, owner, text); }

} // namespace shell
