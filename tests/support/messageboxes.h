#pragma once

#include <QMessageBox>
#include <QString>

namespace testsupport {

// What a message box showed before the test closed it.
struct SeenBox
{
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    bool okIsDefaultAndEscape = false;
};

// Waits (up to about five seconds) for the next modal message box, notes what it shows into
// *seen and closes it with Escape, as a user would.
void answerNextBox(SeenBox *seen);

} // namespace testsupport
