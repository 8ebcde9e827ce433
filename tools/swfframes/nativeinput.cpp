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
    if (event.kind == Kind::TextInput)
        return previous->ascii != 0 && event.text == QString(QChar(previous->ascii));
    return event.kind == Kind::TextControl && controlOfKey(*previous, event.text);
}

QString describe(const InputEvent &event)
{
    switch (event.kind) {
    case Kind::MouseWheel:
        return QStringLiteral("the mouse wheel");
    case Kind::TextInput:
        return QStringLiteral("text typed without its key (\"%1\")").arg(event.text);
    case Kind::TextControl:
        return QStringLiteral("the text edit %1 without its key").arg(event.text);
    case Kind::SetClipboardText:
        return QStringLiteral("the clipboard");
    case Kind::FocusGained:
    case Kind::FocusLost:
        return QStringLiteral("the window's focus");
    default:
        break;
    }
    return {};
}

QPointF stageTwips(const InputEvent &event) { return event.position * twipsPerPixel; }

} // namespace

QString NativeInput::untakable(const InputScript &script)
{
    for (const std::vector<InputEvent> &batch : script.batches) {
        const InputEvent *previous = nullptr;
        for (const InputEvent &event : batch) {
            const QString what = describe(event);
            if (!what.isEmpty() && !partOfKeyPress(previous, event))
                return QStringLiteral("the native engine takes no input of %1").arg(what);
            previous = &event;
        }
    }
    return {};
}

void NativeInput::inject(playback::Player &player, const std::vector<InputEvent> &batch)
{
    for (const InputEvent &event : batch) {
        // Flash's movies see the left button only; the others just move the mouse there, and the right
        // one hides the focus rectangle.
        const bool left = event.button == InputEvent::Button::Left;
        const bool right = event.button == InputEvent::Button::Right;
        switch (event.kind) {
        case Kind::MouseMove:
            player.mouseMove(stageTwips(event));
            break;
        case Kind::MouseDown:
            player.mouseMove(stageTwips(event));
            if (left)
                player.mousePress();
            else if (right)
                player.rightButton();
            break;
        case Kind::MouseUp:
            player.mouseMove(stageTwips(event));
            if (left)
                player.mouseRelease();
            else if (right)
                player.rightButton();
            break;
        case Kind::KeyDown:
            player.keyPress(event.keyCode, event.ascii);
            break;
        case Kind::KeyUp:
            player.keyRelease(event.keyCode, event.ascii);
            break;
        default:
            // What untakable() lets through of the rest came with its key press.
            break;
        }
    }
}

} // namespace swfframes
