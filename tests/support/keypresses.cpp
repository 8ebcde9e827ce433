/*
 * Turns a line of key names into Qt Test key clicks. Each token loses its modifier prefixes, then
 * its repeat count, and what is left is looked up in a fixed table.
 */
#include "tests/support/keypresses.h"

#include <QHash>
#include <QTest>
#include <QWidget>

namespace testsupport {

bool pressKeys(QWidget *window, const QString &keys)
{
    static const QHash<QString, Qt::Key> names{
        {QStringLiteral("Tab"), Qt::Key_Tab},       {QStringLiteral("Backtab"), Qt::Key_Backtab},
        {QStringLiteral("Up"), Qt::Key_Up},         {QStringLiteral("Down"), Qt::Key_Down},
        {QStringLiteral("Left"), Qt::Key_Left},     {QStringLiteral("Right"), Qt::Key_Right},
        {QStringLiteral("Home"), Qt::Key_Home},     {QStringLiteral("End"), Qt::Key_End},
        {QStringLiteral("PgDn"), Qt::Key_PageDown}, {QStringLiteral("PgUp"), Qt::Key_PageUp},
        {QStringLiteral("Space"), Qt::Key_Space},   {QStringLiteral("Enter"), Qt::Key_Return},
    };
    // Prefixes are tried once each in this order, so "Ctrl+Shift+Tab" works while "Shift+Ctrl+Tab"
    // leaves "Ctrl+Tab", an unknown name.
    constexpr std::pair<const char *, Qt::KeyboardModifier> modifierNames[] = {{"Ctrl+", Qt::ControlModifier},
                                                                               {"Shift+", Qt::ShiftModifier}};
    for (QString token : keys.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        Qt::KeyboardModifiers modifiers;
        for (const auto &[prefix, modifier] : modifierNames)
            if (token.startsWith(QLatin1String(prefix))) {
                modifiers |= modifier;
                token.remove(0, int(qstrlen(prefix)));
            }
        const QStringList repeated = token.split(QLatin1Char('*'));
        const auto key = names.constFind(repeated[0]);
        // Keys of earlier tokens have already been pressed by then.
        if (key == names.cend())
            return false;
        // A count that is not a number reads as 0 and presses nothing.
        const int times = repeated.size() > 1 ? repeated[1].toInt() : 1;
        for (int i = 0; i < times; ++i) {
            // Asked anew before each press, because a key such as Tab may have moved the focus.
            QWidget *focus = window->focusWidget();
            QTest::keyClick(focus ? focus : window, *key, modifiers);
        }
    }
    return true;
}

} // namespace testsupport
