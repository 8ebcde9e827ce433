#pragma once

#include <QString>

class QWidget;

namespace testsupport {

// Presses keys one after the other where the keyboard sends them: to the window's focused
// control, or to the window when none has the focus. Keys are named as Qt names them without
// "Key_" (Tab, Backtab, Up, PgDn, Space, Enter …), separated by blanks; "Tab*4" stands for four
// presses and "Ctrl+" and "Shift+" add their modifier. Returns false on a name it does not know.
bool pressKeys(QWidget *window, const QString &keys);

} // namespace testsupport
