/*
 * Polls from the event loop for a modal message box, since the box's own nested loop still runs
 * timers while the code that opened it is blocked.
 */
#include "tests/support/messageboxes.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace testsupport {
namespace {

void waitForBox(SeenBox *seen, int attemptsLeft)
{
    QTimer::singleShot(20, qApp, [seen, attemptsLeft] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            if (attemptsLeft > 0)
                waitForBox(seen, attemptsLeft - 1);
            return;
        }
        seen->title = box->windowTitle();
        seen->text = box->text();
        seen->icon = box->icon();
        seen->buttons = int(box->buttons().size());
        QAbstractButton *ok = box->button(QMessageBox::Ok);
        seen->okIsDefaultAndEscape = ok && box->escapeButton() == ok && box->defaultButton() == ok;
        // Comes after the reads, because closing may end the box's life.
        QTest::keyClick(box, Qt::Key_Escape);
    });
}

} // namespace

// 250 retries of 20 ms give the five seconds; `seen` must outlive them.
void answerNextBox(SeenBox *seen) { waitForBox(seen, 250); }

} // namespace testsupport
