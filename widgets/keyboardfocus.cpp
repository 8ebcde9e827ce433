/*
 * Answers for a control whether a key press activates it and whether its focus is to be marked,
 * and draws the dotted mark.
 */
#include "widgets/keyboardfocus.h"

#include <QKeyEvent>
#include <QPainter>
#include <QWidget>

namespace keyboardfocus {

bool activates(const QKeyEvent &event)
{
    const bool key = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter || event.key() == Qt::Key_Space;
    // The keypad's Enter arrives with KeypadModifier set, so that one is let through.
    return key && !(event.modifiers() & ~Qt::KeypadModifier);
}

bool frameShown(const QWidget &widget)
{
    return widget.hasFocus() && widget.window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void paintFrame(QPainter &painter, const QRect &rect, const QColor &colour)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const auto dot = [&painter, &rect](int x, int y) {
        // Parity is counted from the top-left corner along both axes, so the pattern runs on round
        // the corners: a top row 5 wide gets dots at 0, 2 and 4.
        if ((x - rect.left() + y - rect.top()) % 2 == 0)
            painter.drawRect(x, y, 1, 1);
    };
    for (int x = rect.left(); x <= rect.right(); ++x) {
        dot(x, rect.top());
        dot(x, rect.bottom());
    }
    // The corners belong to the rows above, so the sides leave them out.
    for (int y = rect.top() + 1; y < rect.bottom(); ++y) {
        dot(rect.left(), y);
        dot(rect.right(), y);
    }
    painter.restore();
}

} // namespace keyboardfocus
