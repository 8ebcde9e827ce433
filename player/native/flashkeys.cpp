#include "player/native/flashkeys.h"

#include <Qt>

#include <utility>

namespace player {

namespace {

// Flash's key codes for the keys that have no character of their own. Shift+Tab reaches Qt as
// Backtab: for Flash it is Tab with Shift held, which goes back through the tab order.
// clang-format off
constexpr std::pair<int, int> flashKeyCodes[] = {
    {Qt::Key_Backspace, 8}, {Qt::Key_Tab, 9}, {Qt::Key_Backtab, 9}, {Qt::Key_Return, 13}, {Qt::Key_Enter, 13}, {Qt::Key_Shift, 16},
    {Qt::Key_Control, 17}, {Qt::Key_Alt, 18}, {Qt::Key_CapsLock, 20}, {Qt::Key_Escape, 27}, {Qt::Key_Space, 32},
    {Qt::Key_PageUp, 33}, {Qt::Key_PageDown, 34}, {Qt::Key_End, 35}, {Qt::Key_Home, 36}, {Qt::Key_Left, 37},
    {Qt::Key_Up, 38}, {Qt::Key_Right, 39}, {Qt::Key_Down, 40}, {Qt::Key_Insert, 45}, {Qt::Key_Delete, 46},
};
// clang-format on

int flashKeyCode(int key)
{
    for (const auto &[qtKey, code] : flashKeyCodes) {
        if (key == qtKey)
            return code;
    }
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return 112 + (key - Qt::Key_F1);
    return 0;
}

int asciiOf(const QString &text)
{
    return text.size() == 1 && text.at(0).unicode() >= 32 && text.at(0).unicode() < 0x7F ? text.at(0).unicode() : 0;
}

} // namespace

FlashKey flashKey(int qtKey, const QString &text) { return {flashKeyCode(qtKey), asciiOf(text)}; }

} // namespace player
