#pragma once

#include <QColor>
#include <QRect>

class QKeyEvent;
class QPainter;
class QWidget;

// What the controls that the keyboard reaches share: the keys that activate them, and the dotted
// rectangle that marks the one the keyboard is on. The rectangle shows only once the keyboard has
// moved the focus in the window, so a window used with the mouse alone looks as if nothing had
// the focus.
namespace keyboardfocus {

// Enter, the keypad's Enter or Space, with no modifier.
bool activates(const QKeyEvent &event);

bool frameShown(const QWidget &widget);

// Every other pixel of the rectangle's outline, from its top-left corner.
void paintFrame(QPainter &painter, const QRect &rect, const QColor &colour);

} // namespace keyboardfocus
