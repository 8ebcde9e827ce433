/*
 * Feeds JSON text to parseInputScript and checks either the batches of events it builds or the
 * reason it gives for refusing. Each slot ending in _data fills a table, and Qt Test runs the slot
 * of the same name once per row, so the column names and types must match the QFETCH lines there.
 * The accepting tests compare the error first, because a failed QCOMPARE leaves the slot before
 * the script is looked at. Mouse events have no table: one script holds them all.
 */
#include "tools/swfframes/inputscript.h"

#include <QTest>

using swfframes::InputEvent;
using swfframes::parseInputScript;
using Kind = InputEvent::Kind;

Q_DECLARE_METATYPE(Kind)

class tst_SwfFramesInput final : public QObject
{
    Q_OBJECT

private slots:
    void waitsSplitTheEventsIntoFrames_data();
    void waitsSplitTheEventsIntoFrames();
    void keysGetFlashsCodeAndTheWebsNames_data();
    void keysGetFlashsCodeAndTheWebsNames();
    void mouseEventsKeepPositionAndButton();
    void badFilesAreRefusedWithAReason_data();
    void badFilesAreRefusedWithAReason();
};

void tst_SwfFramesInput::waitsSplitTheEventsIntoFrames_data()
{
    QTest::addColumn<QByteArray>("json");
    // One number per expected batch: how many events it holds.
    QTest::addColumn<QList<int>>("batchSizes");

    // An empty list gives no batch at all, rather than one empty batch.
    QTest::newRow("no events") << QByteArray("[]") << QList<int>{};
    QTest::newRow("one batch without a wait")
        << QByteArray(R"([{"type": "FocusLost"}, {"type": "FocusGained"}])") << QList<int>{2};
    // The wait is a separator and is not stored: three entries in the file give two batches of one
    // event each.
    QTest::newRow("a wait ends the first frame's batch")
        << QByteArray(R"([{"type": "FocusLost"}, {"type": "Wait"}, {"type": "FocusGained"}])") << QList<int>{1, 1};
    // The first two waits each close an empty batch, FocusLost goes into the third, and the last
    // wait closes that one. No empty fourth batch may follow, hence 0, 0, 1.
    QTest::newRow("waits in a row leave frames without input")
        << QByteArray(R"([{"type": "Wait"}, {"type": "Wait"}, {"type": "FocusLost"}, {"type": "Wait"}])")
        << QList<int>{0, 0, 1};
}

void tst_SwfFramesInput::waitsSplitTheEventsIntoFrames()
{
    QFETCH(QByteArray, json);
    QFETCH(QList<int>, batchSizes);
    const swfframes::ParsedInput parsed = parseInputScript(json);
    QCOMPARE(parsed.error, QString());
    QList<int> sizes;
    // Empty batches are counted too, so the comparison covers the number of frames as well as
    // their sizes.
    for (const auto &batch : parsed.script.batches)
        sizes.append(int(batch.size()));
    QCOMPARE(sizes, batchSizes);
}

void tst_SwfFramesInput::keysGetFlashsCodeAndTheWebsNames_data()
{
    // A JSON value, not plain text: it is pasted into the event as it stands, so named keys bring
    // their own quotes.
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<int>("keyCode");
    QTest::addColumn<int>("ascii");
    QTest::addColumn<QString>("webKey");
    QTest::addColumn<QString>("webCode");

    // Both cases of a letter share the key code 81 and the web code KeyQ; only the character and
    // the web key tell them apart.
    QTest::newRow("letter") << QByteArray(R"({"Char": "q"})") << 81 << int('q') << "q"
                            << "KeyQ";
    QTest::newRow("capital letter") << QByteArray(R"({"Char": "Q"})") << 81 << int('Q') << "Q"
                                    << "KeyQ";
    QTest::newRow("digit") << QByteArray(R"({"Char": "7"})") << 55 << int('7') << "7"
                           << "Digit7";
    // The key code belongs to the unshifted key, 57 for the 9, while the character stays the one
    // typed.
    QTest::newRow("shifted digit") << QByteArray(R"({"Char": "("})") << 57 << int('(') << "("
                                   << "Digit9";
    // The backslash is JSON's escape inside a raw C++ string, so the parser sees a single double
    // quote as the character.
    QTest::newRow("punctuation") << QByteArray(R"({"Char": "\""})") << 222 << int('"') << "\""
                                 << "Quote";
    // The numpad has key codes of its own: its 3 is 99, whereas the digit row uses the digit's
    // character code, as 55 for the 7 above.
    QTest::newRow("numpad digit") << QByteArray(R"({"Numpad": "3"})") << 99 << int('3') << "3"
                                  << "Numpad3";
    QTest::newRow("numpad operator") << QByteArray(R"({"Numpad": "+"})") << 107 << int('+') << "+"
                                     << "NumpadAdd";
    QTest::newRow("named key that types") << QByteArray(R"("Enter")") << 13 << 13 << "Enter"
                                          << "Enter";
    // A key that types nothing has 0 as its character.
    QTest::newRow("named key that does not type") << QByteArray(R"("ArrowLeft")") << 37 << 0 << "ArrowLeft"
                                                  << "ArrowLeft";
    QTest::newRow("space") << QByteArray(R"("Space")") << 32 << 32 << " "
                           << "Space";
    // The key code and the web key drop the side; only the web code keeps it.
    QTest::newRow("modifier on one side") << QByteArray(R"("RightShift")") << 16 << 0 << "Shift"
                                          << "ShiftRight";
    // Key code and web key are those of the arrow, but the web code still names the place on the
    // numpad.
    QTest::newRow("numpad key as its arrow") << QByteArray(R"("NumpadUp")") << 38 << 0 << "ArrowUp"
                                             << "Numpad8";
    // Accepted with key code 0, unlike a name the parser does not know, which is refused further
    // down.
    QTest::newRow("unknown key") << QByteArray(R"("Unknown")") << 0 << 0 << "Unidentified"
                                 << "";
}

void tst_SwfFramesInput::keysGetFlashsCodeAndTheWebsNames()
{
    QFETCH(QByteArray, key);
    QFETCH(int, keyCode);
    QFETCH(int, ascii);
    QFETCH(QString, webKey);
    QFETCH(QString, webCode);
    // For the first row this makes [{"type": "KeyDown", "key": {"Char": "q"}}].
    const swfframes::ParsedInput parsed = parseInputScript(R"([{"type": "KeyDown", "key": )" + key + "}]");
    QCOMPARE(parsed.error, QString());
    // Must hold before front() is called, which is undefined on an empty vector.
    QCOMPARE(parsed.script.batches.size(), std::size_t(1));
    const InputEvent &event = parsed.script.batches.front().front();
    QCOMPARE(event.kind, Kind::KeyDown);
    QCOMPARE(event.keyCode, keyCode);
    QCOMPARE(event.ascii, ascii);
    QCOMPARE(event.key, webKey);
    QCOMPARE(event.keyLocation, webCode);
}

void tst_SwfFramesInput::mouseEventsKeepPositionAndButton()
{
    // No wait between the events, so all three land in the same batch, in file order.
    const swfframes::ParsedInput parsed = parseInputScript(R"([
        {"type": "MouseMove", "pos": [12.5, 40]},
        {"type": "MouseDown", "pos": [3, 4], "btn": "Right"},
        {"type": "MouseWheel", "pixels": -6}
    ])");
    QCOMPARE(parsed.error, QString());
    const std::vector<InputEvent> &batch = parsed.script.batches.front();
    // Stops here on a wrong count, before the indexing below could run past the end.
    QCOMPARE(batch.size(), std::size_t(3));
    QCOMPARE(batch[0].position, QPointF(12.5, 40));
    QCOMPARE(batch[1].kind, Kind::MouseDown);
    QCOMPARE(batch[1].button, InputEvent::Button::Right);
    // The amount is kept in wheelLines although it was given in pixels; this flag tells the unit.
    QVERIFY(batch[2].wheelInPixels);
    QCOMPARE(batch[2].wheelLines, -6.0);
}

void tst_SwfFramesInput::badFilesAreRefusedWithAReason_data()
{
    QTest::addColumn<QByteArray>("json");
    // Only a part of the reason is compared, so the wording around it may change.
    QTest::addColumn<QString>("reasonContains");

    QTest::newRow("empty file") << QByteArray() << "not JSON";
    QTest::newRow("cut short") << QByteArray(R"([{"type": "Wait"})") << "not JSON";
    QTest::newRow("an object, not a list") << QByteArray(R"({"type": "Wait"})") << "not an array";
    // Events are numbered from 1 in the reasons, so the 3 in second place is event 2.
    QTest::newRow("an event that is not an object")
        << QByteArray(R"([{"type": "Wait"}, 3])") << "event 2: not an object";
    QTest::newRow("no type") << QByteArray(R"([{"pos": [1, 2]}])") << "event 1: no type";
    QTest::newRow("unknown type") << QByteArray(R"([{"type": "Jump"}])") << "event 1 (Jump): unknown type";
    QTest::newRow("position missing") << QByteArray(R"([{"type": "MouseMove"}])") << "pos";
    QTest::newRow("position of one number") << QByteArray(R"([{"type": "MouseMove", "pos": [1]}])") << "pos";
    // Text is not converted to a number, even when it reads as one.
    QTest::newRow("position of text") << QByteArray(R"([{"type": "MouseMove", "pos": ["1", 2]}])") << "pos";
    // The position is valid here, so the missing button has to be what the reason names.
    QTest::newRow("button missing") << QByteArray(R"([{"type": "MouseDown", "pos": [1, 2]}])") << "btn";
    QTest::newRow("unknown button") << QByteArray(R"([{"type": "MouseUp", "pos": [1, 2], "btn": "Fourth"}])") << "btn";
    // Exactly one amount is allowed: this row gives both, the next one neither.
    QTest::newRow("wheel with both amounts")
        << QByteArray(R"([{"type": "MouseWheel", "lines": 1, "pixels": 2}])") << "one of lines and pixels";
    QTest::newRow("wheel with neither") << QByteArray(R"([{"type": "MouseWheel"}])") << "one of lines and pixels";
    QTest::newRow("key missing") << QByteArray(R"([{"type": "KeyDown"}])") << "key";
    QTest::newRow("unknown key name") << QByteArray(R"([{"type": "KeyUp", "key": "Hyper"}])") << "\"Hyper\"";
    QTest::newRow("character of two letters")
        << QByteArray(R"([{"type": "KeyDown", "key": {"Char": "ab"}}])") << "one character";
    // One character, though two bytes in UTF-8: it must pass the length check and fail for want of
    // a key.
    QTest::newRow("character no key types")
        << QByteArray(R"([{"type": "KeyDown", "key": {"Char": "é"}}])") << "no key types";
    QTest::newRow("key object of another kind")
        << QByteArray(R"([{"type": "KeyDown", "key": {"Pedal": "a"}}])") << "key is neither";
    QTest::newRow("text of two characters")
        << QByteArray(R"([{"type": "TextInput", "codepoint": "ab"}])") << "codepoint";
    QTest::newRow("unknown text control") << QByteArray(R"([{"type": "TextControl", "code": "Undo"}])") << "code";
    QTest::newRow("clipboard without text") << QByteArray(R"([{"type": "SetClipboardText", "text": 5}])") << "text";
    // Waits count in the numbering although they are not stored as events, so the bad key is in
    // event 3.
    QTest::newRow("the bad event is named after good ones")
        << QByteArray(R"([{"type": "Wait"}, {"type": "FocusLost"}, {"type": "KeyDown", "key": 1}])") << "event 3";
}

void tst_SwfFramesInput::badFilesAreRefusedWithAReason()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, reasonContains);
    const swfframes::ParsedInput parsed = parseInputScript(json);
    QVERIFY2(parsed.error.contains(reasonContains), qPrintable(parsed.error));
    // The reason has to fit on one line.
    QVERIFY2(!parsed.error.contains(QLatin1Char('\n')), qPrintable(parsed.error));
    // Good events ahead of the bad one are dropped too, so a refused file leaves no half-read
    // script.
    QVERIFY(parsed.script.batches.empty());
}

// Runs without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(tst_SwfFramesInput)
#include "tst_swfframesinput.moc"
