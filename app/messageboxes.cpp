/*
 * Keeps one title for the whole process and shows modal boxes under it, so the title must be set
 * before the first box.
 */
#include "messageboxes.h"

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
    QMessageBox box(icon, applicationTitle(), text, QMessageBox::Ok, owner);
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
    // Characters are compared by code, and only one above the dot's 46 gets a dot: "failed"
    // becomes "failed.", while "failed!" ends in 33 and stays.
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void showErrorBox(const QString &message) { execBox(QMessageBox::Critical, nullptr, errorBoxText(message)); }

void showMessage(QWidget *owner, const QString &text) { execBox(QMessageBox::NoIcon, owner, text); }

} // namespace shell
