/*
 * Turns a JSON array of input events into batches of InputEvent, or into one error text.
 * parseInputScript walks the array, finds each event's kind from its type and hands the object to
 * readFields, which picks the reader for that kind. A reader fills the event's fields and returns
 * an empty string, or the reason it refuses them. The first refusal ends the parse and drops the
 * batches read so far. The constant tables hold the spellings a file may use and, for keys, the
 * web names, key code and character that go with them.
 */
#include "tools/swfframes/inputscript.h"

#include "tools/swfframes/nametable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>
#include <optional>
#include <span>
#include <utility>

namespace swfframes {

namespace {

using Kind = InputEvent::Kind;
using Button = InputEvent::Button;

// clang-format off
constexpr std::pair<const char *, Kind> kindNames[] = {
    {"MouseMove",        Kind::MouseMove},
    {"MouseDown",        Kind::MouseDown},
    {"MouseUp",          Kind::MouseUp},
    {"MouseWheel",       Kind::MouseWheel},
    {"KeyDown",          Kind::KeyDown},
    {"KeyUp",            Kind::KeyUp},
    {"TextInput",        Kind::TextInput},
    {"TextControl",      Kind::TextControl},
    {"SetClipboardText", Kind::SetClipboardText},
    {"FocusGained",      Kind::FocusGained},
    {"FocusLost",        Kind::FocusLost},
};

// lookUp compares names exactly, so "left" is refused where "Left" is taken.
constexpr std::pair<const char *, Button> buttonNames[] = {
    {"Left",   Button::Left},
    {"Middle", Button::Middle},
    {"Right",  Button::Right},
};

// These names have no enum: readText only checks that the code is listed and keeps the name itself
// in InputEvent::text. The native engine's table of key controls compares against the same
// spellings.
constexpr const char *textControlNames[] = {
    "MoveLeft", "MoveLeftWord", "MoveLeftLine", "MoveLeftDocument",
    "MoveRight", "MoveRightWord", "MoveRightLine", "MoveRightDocument",
    "SelectLeft", "SelectLeftWord", "SelectLeftLine", "SelectLeftDocument",
    "SelectRight", "SelectRightWord", "SelectRightLine", "SelectRightDocument",
    "SelectAll", "Copy", "Paste", "Cut", "Backspace", "Enter", "Delete",
};

// A named key: the web's key and code for it, Flash's key code and the character it types alone.
struct NamedKey
{
    const char *name;
    // Keys in different places share this value: LeftControl and RightControl both give "Control".
    // The native engine matches edits by it, so NumpadLeft followed by MoveLeft counts as one key
    // press, just as ArrowLeft does.
    const char *webKey;
    // Tells apart keys that share a webKey and a keyCode, such as ShiftLeft and ShiftRight. It is
    // empty for Unknown.
    const char *webCode;
    int keyCode;
    // With 0 here, the native engine takes no TextInput after the key press as the key's own text.
    // Enter's 13 is matched by a carriage return or a line feed.
    int ascii;
};

// Names are compared exactly and each occurs once, so the order of the rows does not matter. The
// numpad's navigation rows repeat the key codes of the main keys: ArrowDown and NumpadDown are
// both 40.
constexpr NamedKey namedKeys[] = {
    {"ArrowDown",      "ArrowDown",    "ArrowDown",     40, 0},
    {"ArrowLeft",      "ArrowLeft",    "ArrowLeft",     37, 0},
    {"ArrowRight",     "ArrowRight",   "ArrowRight",    39, 0},
    {"ArrowUp",        "ArrowUp",      "ArrowUp",       38, 0},
    {"Backspace",      "Backspace",    "Backspace",      8, 8},
    {"CapsLock",       "CapsLock",     "CapsLock",      20, 0},
    {"Control",        "Control",      "ControlLeft",   17, 0},
    {"LeftControl",    "Control",      "ControlLeft",   17, 0},
    {"RightControl",   "Control",      "ControlRight",  17, 0},
    {"Delete",         "Delete",       "Delete",        46, 127},
    {"End",            "End",          "End",           35, 0},
    {"Enter",          "Enter",        "Enter",         13, 13},
    {"Escape",         "Escape",       "Escape",        27, 27},
    {"Home",           "Home",         "Home",          36, 0},
    {"Insert",         "Insert",       "Insert",        45, 0},
    {"PageDown",       "PageDown",     "PageDown",      34, 0},
    {"PageUp",         "PageUp",       "PageUp",        33, 0},
    {"Pause",          "Pause",        "Pause",         19, 0},
    {"Shift",          "Shift",        "ShiftLeft",     16, 0},
    {"LeftShift",      "Shift",        "ShiftLeft",     16, 0},
    {"RightShift",     "Shift",        "ShiftRight",    16, 0},
    {"LeftAlt",        "Alt",          "AltLeft",       18, 0},
    {"Space",          " ",            "Space",         32, 32},
    {"Tab",            "Tab",          "Tab",            9, 9},
    {"NumLock",        "NumLock",      "NumLock",      144, 0},
    {"ScrollLock",     "ScrollLock",   "ScrollLock",   145, 0},
    {"F1",             "F1",           "F1",           112, 0},
    {"F2",             "F2",           "F2",           113, 0},
    {"F3",             "F3",           "F3",           114, 0},
    {"F4",             "F4",           "F4",           115, 0},
    {"F5",             "F5",           "F5",           116, 0},
    {"F6",             "F6",           "F6",           117, 0},
    {"F7",             "F7",           "F7",           118, 0},
    {"F8",             "F8",           "F8",           119, 0},
    {"F9",             "F9",           "F9",           120, 0},
    {"NumpadDelete",   "Delete",       "NumpadDecimal", 46, 127},
    {"NumpadDown",     "ArrowDown",    "Numpad2",       40, 0},
    {"NumpadEnd",      "End",          "Numpad1",       35, 0},
    {"NumpadHome",     "Home",         "Numpad7",       36, 0},
    {"NumpadInsert",   "Insert",       "Numpad0",       45, 0},
    {"NumpadLeft",     "ArrowLeft",    "Numpad4",       37, 0},
    {"NumpadPageDown", "PageDown",     "Numpad3",       34, 0},
    {"NumpadPageUp",   "PageUp",       "Numpad9",       33, 0},
    {"NumpadRight",    "ArrowRight",   "Numpad6",       39, 0},
    {"NumpadUp",       "ArrowUp",      "Numpad8",       38, 0},
    {"Unknown",        "Unidentified", "",               0, 0},
};

// The keys of the main block that type a character other than a letter or digit, both shifts.
struct CharacterKey
{
    // A set of characters, each of which selects this row by itself; it is not a sequence to
    // match.
    const char *characters;
    const char *webCode;
    // The same for both characters of a row: "=" and "+" both give 187, and only key and ascii
    // tell them apart.
    int keyCode;
};

// Letters and digits are missing because setCharacterKey computes them before it searches here.
// The shifted digits do need rows: "!" gives key code 49 and Digit1, as "1" does, but ascii 33.
constexpr CharacterKey characterKeys[] = {
    {" ",     "Space",        32},
    {";:",    "Semicolon",   186},
    {"=+",    "Equal",       187},
    {",<",    "Comma",       188},
    {"-_",    "Minus",       189},
    {".>",    "Period",      190},
    {"/?",    "Slash",       191},
    {"`~",    "Backquote",   192},
    {"[{",    "BracketLeft", 219},
    {"\\|",   "Backslash",   220},
    {"]}",    "BracketRight",221},
    {"'\"",   "Quote",       222},
    {")",     "Digit0",       48},
    {"!",     "Digit1",       49},
    {"@",     "Digit2",       50},
    {"#",     "Digit3",       51},
    {"$",     "Digit4",       52},
    {"%",     "Digit5",       53},
    {"^",     "Digit6",       54},
    {"&",     "Digit7",       55},
    {"*",     "Digit8",       56},
    {"(",     "Digit9",       57},
};

// Searched instead of characterKeys for {"Numpad": C}, so "." is 110 here and 190 there. The
// numpad's digits are computed in setCharacterKey.
constexpr CharacterKey numpadKeys[] = {
    {"*", "NumpadMultiply", 106},
    {"+", "NumpadAdd",      107},
    {"-", "NumpadSubtract", 109},
    {".", "NumpadDecimal",  110},
    {"/", "NumpadDivide",   111},
};
// clang-format on

// The one character of a JSON string, or none when it holds no character or more than one.
std::optional<char32_t> singleCharacter(const QJsonValue &value)
{
    // Counts code points, not UTF-16 units: a character outside the basic plane is a surrogate
    // pair in a QString but one entry here. A letter followed by a separate combining accent
    // counts as two and is refused.
    const QList<uint> characters = value.toString().toUcs4();
    if (!value.isString() || characters.size() != 1)
        return std::nullopt;
    return char32_t(characters.front());
}

// Fills key, ascii, keyCode and keyLocation for a typed character: digits first, then letters of
// the main block, then the table for the chosen block. Returns false when no key is found, as for
// {"Numpad": "a"}.
bool setCharacterKey(InputEvent &event, char32_t character, bool numpad)
{
    // Set before any check, because readKey quotes event.key in its message when no key is found.
    event.key = QString::fromUcs4(&character, 1);
    // Keeps the case that keyCode loses: "a" gives ascii 97 and keyCode 65, "A" gives 65 for both.
    event.ascii = character < 0x80 ? int(character) : 0;
    if (character >= U'0' && character <= U'9') {
        const int digit = int(character - U'0');
        // Numpad digits have their own range of codes: "5" gives 101 and Numpad5 on the numpad, 53
        // and Digit5 on the main block.
        event.keyCode = numpad ? 96 + digit : 48 + digit;
        event.keyLocation = (numpad ? QStringLiteral("Numpad%1") : QStringLiteral("Digit%1")).arg(digit);
        return true;
    }
    // The range check limits this to ASCII letters, since isLetter also accepts letters such as
    // "é", whose upper case does not fit the char below.
    if (!numpad && character < 0x80 && QChar(character).isLetter()) {
        const char upper = char(QChar(character).toUpper().unicode());
        event.keyCode = upper;
        event.keyLocation = QStringLiteral("Key") + QLatin1Char(upper);
        return true;
    }
    for (const CharacterKey &entry :
         numpad ? std::span<const CharacterKey>(numpadKeys) : std::span<const CharacterKey>(characterKeys)) {
        // strchr converts its argument to char, so without the range check U+013B would be cut to
        // 0x3B and found as ";".
        if (character < 0x80 && std::strchr(entry.characters, int(character))) {
            event.keyCode = entry.keyCode;
            event.keyLocation = QLatin1String(entry.webCode);
            return true;
        }
    }
    return false;
}

// Fills the key of a KeyDown or KeyUp; the reason when the file's key is not one.
QString readKey(InputEvent &event, const QJsonValue &key)
{
    // A string is only ever a name from namedKeys. The letter a must be written {"Char": "a"}; a
    // plain "a" is an unknown key.
    if (key.isString()) {
        for (const NamedKey &entry : namedKeys) {
            if (key.toString() == QLatin1String(entry.name)) {
                event.key = QLatin1String(entry.webKey);
                event.keyLocation = QLatin1String(entry.webCode);
                event.keyCode = entry.keyCode;
                event.ascii = entry.ascii;
                return {};
            }
        }
        return QStringLiteral("unknown key \"%1\"").arg(key.toString());
    }
    const QJsonObject object = key.toObject();
    const bool numpad = object.contains(QLatin1String("Numpad"));
    // toObject gives an empty object for any other value, so the lookups above are harmless.
    // Exactly one member is required: with both Char and Numpad present it would be unclear which
    // one begin() gives below.
    if (!key.isObject() || object.size() != 1 || !(numpad || object.contains(QLatin1String("Char"))))
        return QStringLiteral("key is neither a key's name nor {\"Char\": C} nor {\"Numpad\": C}");
    const std::optional<char32_t> character = singleCharacter(object.begin().value());
    if (!character)
        return QStringLiteral("key's character is not a string of one character");
    if (!setCharacterKey(event, *character, numpad))
        return QStringLiteral("no key types \"%1\"").arg(event.key);
    return {};
}

QString readPosition(InputEvent &event, const QJsonObject &object)
{
    // A missing pos, or one that is not an array, becomes an empty array and fails the size check.
    const QJsonArray pos = object.value(QLatin1String("pos")).toArray();
    if (pos.size() != 2 || !pos[0].isDouble() || !pos[1].isDouble())
        return QStringLiteral("pos is not [x, y]");
    event.position = QPointF(pos[0].toDouble(), pos[1].toDouble());
    return {};
}

QString readButton(InputEvent &event, const QJsonObject &object)
{
    // A missing btn reads as an empty string, which no row matches, so there is no default button.
    const std::optional<Button> button = lookUp(buttonNames, object.value(QLatin1String("btn")).toString());
    if (!button)
        return QStringLiteral("btn is not Left, Middle or Right");
    event.button = *button;
    return {};
}

// Takes the amount from whichever of lines and pixels is given, and null counts as not given:
// {"lines": null, "pixels": 30} sets wheelLines to 30 and wheelInPixels to true.
QString readWheel(InputEvent &event, const QJsonObject &object)
{
    const QJsonValue lines = object.value(QLatin1String("lines"));
    const QJsonValue pixels = object.value(QLatin1String("pixels"));
    const bool hasLines = !lines.isUndefined() && !lines.isNull();
    const bool hasPixels = !pixels.isUndefined() && !pixels.isNull();
    // Equal flags mean both or neither were given; after that test exactly one holds a value, and
    // it must be a number.
    if (hasLines == hasPixels || !(hasLines ? lines : pixels).isDouble())
        return QStringLiteral("a wheel event needs a number in one of lines and pixels");
    event.wheelInPixels = hasPixels;
    event.wheelLines = (hasLines ? lines : pixels).toDouble();
    return {};
}

// Depends on event.kind being set already, as it picks both the member to read and the check on
// it.
QString readText(InputEvent &event, const QJsonObject &object)
{
    switch (event.kind) {
    case Kind::TextInput: {
        const QJsonValue codepoint = object.value(QLatin1String("codepoint"));
        if (!singleCharacter(codepoint))
            return QStringLiteral("codepoint is not a string of one character");
        event.text = codepoint.toString();
        return {};
    }
    case Kind::TextControl: {
        event.text = object.value(QLatin1String("code")).toString();
        for (const char *name : textControlNames) {
            if (event.text == QLatin1String(name))
                return {};
        }
        return QStringLiteral("code is not a text control code");
    }
    // Reached for SetClipboardText. Unlike codepoint, the text may be empty or of any length.
    default: {
        const QJsonValue text = object.value(QLatin1String("text"));
        if (!text.isString())
            return QStringLiteral("text is not a string");
        event.text = text.toString();
        return {};
    }
    }
}

// The fields of one event; the reason when they are not valid.
QString readFields(InputEvent &event, const QJsonObject &object)
{
    switch (event.kind) {
    case Kind::MouseMove:
        return readPosition(event, object);
    case Kind::MouseDown:
    case Kind::MouseUp: {
        // The position is checked first, so when pos and btn are both wrong the message names pos.
        QString problem = readPosition(event, object);
        return problem.isEmpty() ? readButton(event, object) : problem;
    }
    case Kind::MouseWheel:
        return readWheel(event, object);
    case Kind::KeyDown:
    case Kind::KeyUp:
        return readKey(event, object.value(QLatin1String("key")));
    case Kind::TextInput:
    case Kind::TextControl:
    case Kind::SetClipboardText:
        return readText(event, object);
    // These events need nothing but their type. As with the other kinds, members that are not
    // looked for are ignored.
    case Kind::FocusGained:
    case Kind::FocusLost:
        break;
    }
    return {};
}

} // namespace

// Three batches of 1, 0 and 1 events come from MouseMove, Wait, Wait, KeyDown: the second Wait
// adds an empty batch, which holds the frame's place so that KeyDown lands after the third frame.
ParsedInput parseInputScript(const QByteArray &json)
{
    ParsedInput parsed;
    QJsonParseError jsonError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &jsonError);
    if (jsonError.error != QJsonParseError::NoError) {
        parsed.error = QStringLiteral("not JSON at offset %1: %2").arg(jsonError.offset).arg(jsonError.errorString());
        return parsed;
    }
    if (!document.isArray()) {
        parsed.error = QStringLiteral("not an array of events");
        return parsed;
    }
    std::vector<InputEvent> batch;
    const QJsonArray events = document.array();
    for (qsizetype i = 0; i < events.size(); ++i) {
        // An element that is not an object gives an empty object and an empty type, so fail can
        // already use type when the isObject check below refuses it.
        const QJsonObject object = events[i].toObject();
        const QString type = object.value(QLatin1String("type")).toString();
        // Events are numbered from 1 and Waits count too, giving for example "event 3 (MouseDown):
        // pos is not [x, y]". The batches are cleared so that an error never comes with part of a
        // script.
        const auto fail = [&](const QString &problem) {
            parsed.error = QStringLiteral("event %1%2: %3")
                               .arg(i + 1)
                               .arg(type.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(type), problem);
            parsed.script.batches.clear();
            return parsed;
        };
        if (!events[i].isObject())
            return fail(QStringLiteral("not an object"));
        // Handled before the lookup, because Wait is not an InputEvent kind and kindNames would
        // not find it.
        if (type == u"Wait") {
            parsed.script.batches.push_back(std::move(batch));
            // A moved-from vector is valid but its content is not specified; clear() makes it
            // surely empty for the next batch.
            batch.clear();
            continue;
        }
        const std::optional<Kind> kind = lookUp(kindNames, type);
        if (!kind)
            return fail(type.isEmpty() ? QStringLiteral("no type") : QStringLiteral("unknown type"));
        InputEvent event;
        // Must come before readFields, which chooses the reader by it.
        event.kind = *kind;
        if (const QString problem = readFields(event, object); !problem.isEmpty())
            return fail(problem);
        batch.push_back(std::move(event));
    }
    // Events after the last Wait form a final batch. A file that ends in Wait gets no extra empty
    // one, and an empty array gives no batches, which lets the native renderer go straight to a
    // frame.
    if (!batch.empty())
        parsed.script.batches.push_back(std::move(batch));
    return parsed;
}

} // namespace swfframes
