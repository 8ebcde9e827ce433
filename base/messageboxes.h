#pragma once

#include <QString>

class QWidget;

namespace shell {

// The application title as set at start-up; every message box of the program carries it.
void setApplicationTitle(const QString &title);
QString applicationTitle();

// The default error handler's box: error icon, one OK, the application title as caption.
// A "." is appended when the message's last character sorts after "." (a letter, say).
void showErrorBox(const QString &message);
QString errorBoxText(const QString &message);

// A plain modal message: no icon, one OK that both Enter and Escape close.
void showMessage(QWidget *owner, const QString &text);

} // namespace shell
