#include "tools/swfframes/nativeinput.h"

#include "playback/player.h"

#include <utility>

namespace swfframes {

namespace {

using Kind = InputEvent::Kind;

constexpr double twipsPerPixel = 20;

// The text control code each key sends on its own, as the window's key press does.
constexpr std::pair<const char *, const char *> keyControls[] = {
    {"Enter", "Enter"},          {"Backspace", "Backspace"}, {"Delete", "Delete"},     {"ArrowLeft", "MoveLeft"},
    {"ArrowRight", "MoveRight"}, {"Home", "MoveLeftLine"},   {"End", "MoveRightLine"},
};

bool controlOfKey(const InputEvent &key, const QString &control)
{
    for (const auto &[keyName, controlName] : keyControls) {
        if (key.key == QLatin1String(keyName) && control == QLatin1String(controlName))
            return true;
    }
    return false;
}

// Whether `event` is the text the key press before it typed or the edit it made.
bool partOfKeyPress(const InputEvent *previous, const InputEvent &event)
{
    if (!previous || previous->kind != Kind::KeyDown)
        return false;
    // Enter types a line feed where Flash's key gives a carriage return.
    if (event.kind == Kind::TextInput)
        return previous->ascii != 0 && (event.text == QString(QChar(previous->ascii)) ||
                                        (previous->ascii == '\r' && event.text == QLatin1String("\n")));
    return event.kind == Kind::TextControl && controlOfKey(*previous, event.text);
}

QString describe(const InputEvent &event, const InputEvent *previous)
{
    switch (event.kind) {
    case Kind::TextInput:
        // Text typed on its own goes in; a key that typed other text than its own (a dead key's
        // composition) is not followed.
        if (previous && previous->kind == Kind::KeyDown)
            return QStringLiteral("text typed other than its key's (\"%1\")").arg(event.text);
        return {};
    case Kind::MouseWheel:
        return QStringLiteral("the mouse wheel");
    case Kind::TextControl:
        return QStringLiteral("the text edit %1 without its key").arg(event.text);
    case Kind::SetClipboardText:
        return QStringLiteral("the clipboard");
    default:
        break;
    }
    return {};
}

QPointF stageTwips(const InputEvent &event) { return event.position * twipsPerPixel; }

// A button's event brings the pointer only from elsewhere: Flash hears no move with it, and the
// focus rectangle stays.
void moveTo(playback::Player &player, const InputEvent &event)
{
    if (stageTwips(event) != player.mouseTwips())
        player.mouseMove(stageTwips(event));
}

} // namespace

QString NativeInput::untakable(const InputScript &script)
{
    for (const std::vector<InputEvent> &batch : script.batches) {
        const InputEvent *previous = nullptr;
        for (const InputEvent &event : batch) {
            const QString what = describe(event, previous);
            if (!what.isEmpty() && !partOfKeyPress(previous, event))
                return QStringLiteral("the native engine takes no input of %1").arg(what);
            previous = &event;
        }
    }
    return {};
}

void NativeInput::inject(playback::Player &player, const std::vector<InputEvent> &batch)
{
    const InputEvent *previous = nullptr;
    for (const InputEvent &event : batch) {
        const InputEvent *before = std::exchange(previous, &event);
        // Flash's movies see presses of the left button only; the others move the mouse there, the
        // middle one is held as a key and the right one hides the focus rectangle.
        const bool left = event.button == InputEvent::Button::Left;
        const bool right = event.button == InputEvent::Button::Right;
        switch (event.kind) {
        case Kind::MouseMove:
            player.mouseMove(stageTwips(event));
            break;
        case Kind::MouseDown:
            moveTo(player, event);
            if (left)
                player.mousePress();
            else if (right)
                player.rightButton();
            else
                player.middleButton(true);
            break;
        case Kind::MouseUp:
            moveTo(player, event);
            if (left)
                player.mouseRelease();
            else if (right)
                player.rightButton();
            else
                player.middleButton(false);
            break;
        case Kind::KeyDown:
            player.keyPress(event.keyCode, event.ascii);
            break;
        case Kind::KeyUp:
            player.keyRelease(event.keyCode, event.ascii);
            break;
        case Kind::FocusLost:
            player.windowFocusLost();
            break;
        case Kind::TextInput:
            // The key typed it already, unless it came without one.
            if (!partOfKeyPress(before, event))
                player.typeText(event.text);
            break;
        default:
            // What untakable() lets through of the rest came with its key press, or is the window
            // getting the keyboard, which Flash's movies do not hear of.
            break;
        }
    }
}

} // namespace swfframes
