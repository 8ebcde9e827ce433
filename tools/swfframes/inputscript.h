#pragma once

#include <QByteArray>
#include <QPointF>
#include <QString>

#include <vector>

namespace swfframes {

// One event of an input file, in the terms the file gives it.
struct InputEvent
{
    enum class Kind {
        MouseMove,
        MouseDown,
        MouseUp,
        MouseWheel,
        KeyDown,
        KeyUp,
        TextInput,
        TextControl,
        SetClipboardText,
        FocusGained,
        FocusLost,
    };
    enum class Button { Left, Middle, Right };

    Kind kind = Kind::MouseMove;
    QPointF position; // stage pixels, mouse events
    Button button = Button::Left;
    double wheelLines = 0; // MouseWheel: lines, or pixels when wheelInPixels
    bool wheelInPixels = false;
    QString key;         // KeyDown, KeyUp: the web's KeyboardEvent.key for it
    QString keyLocation; // the web's KeyboardEvent.code for it
    int keyCode = 0;     // Flash's key code, 0 for a key Flash has no code for
    int ascii = 0;       // the character the key types on its own, 0 for none
    QString text;        // TextInput: the character; TextControl: the code's name; SetClipboardText: the text
};

// The events to inject after each frame: batches[0] after the first frame, and so on. A "Wait" in
// the file ends a batch; frames beyond the last batch get none.
struct InputScript
{
    std::vector<std::vector<InputEvent>> batches;
};

struct ParsedInput
{
    InputScript script;
    QString error; // one line naming the event and what is wrong with it; empty when the file is valid
};

// Reads an input file: a JSON array of objects, each with a "type" and that type's fields.
ParsedInput parseInputScript(const QByteArray &json);

} // namespace swfframes
