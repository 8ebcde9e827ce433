/*
 * Drives a player through keys, typed text and the mouse, and checks what scripts hear of it. The
 * helpers write assembler source for small scripts, focusMovie wraps such a script in a one-frame
 * movie with a focus listener, and the player runs it when it is built. Traces are the main
 * evidence: tracesOf collects those caused by input after the start, while tests of what the frame
 * script itself prints set a handler and call restart() to run that script again. The focus
 * rectangle is checked in rendered pixels instead.
 */
#include "playback/player.h"
#include "swf/bytewriter.h"
#include "swf/moviewriter.h"
#include "tests/playback/moviefixtures.h"
#include "tests/support/actionassembler.h"

#include <QtTest>

using namespace fixtures;

namespace {

constexpr int tabKey = 9;
constexpr int enterKey = 13;
constexpr int shiftKey = 16;

// A movie of SWF 7 whose one frame runs `script` after a Selection listener that traces each object
// the focus moves to; sprite 10, a 20 × 20 red square, is exported as "square".
QByteArray focusMovie(const QString &script)
{
    // The listener is added before the test's script runs, so it also hears focus changes that
    // script makes. It traces its second parameter, the object that gains the focus, which is null
    // when the focus is taken away.
    const QString listener = QStringLiteral(R"(
        push "listener", 0; initobject; setvariable
        push "listener"; getvariable; push "onSetFocus"; function (o, n) { push "n"; getvariable; trace }; setmember
        push "listener"; getvariable; push 1; push "Selection"; getvariable; push "addListener"; callmethod; pop
    )");
    // Stage sizes are in pixels and the movie's rectangle in twips, 20 to a pixel.
    swf::MovieWriter movie(7, swf::Rect{0, stage.width() * 20, 0, stage.height() * 20});
    movie.setBackgroundColor(rgba(Qt::white));
    movie.defineShape(rectangle(1, Qt::red));
    swf::MovieWriter sprite;
    sprite.placeObject(place(1, 1));
    sprite.showFrame();
    movie.defineSprite(10, 1, sprite);
    // One export entry: the count 1, the character id 10 and its name. attachMovie finds the
    // sprite by this name.
    swf::ByteWriter exports;
    exports.u16(1).u16(10).string(QStringLiteral("square"));
    movie.tag(swf::TagCode::ExportAssets, exports.data());
    // The newline keeps "stop" apart from the last word of the script, and the zero byte ends the
    // list of actions.
    movie.doAction(assembleActions(listener + script + QStringLiteral("\nstop"), 7) + QByteArray(1, '\0'));
    movie.showFrame();
    return movie.movie();
}

// Attaches a square named `name` to `parent` at a pixel position.
QString square(const QString &name, int depth, QPoint at, const QString &parent = QStringLiteral("_root"))
{
    // Arguments go on the stack last one first, so this calls attachMovie("square", name, depth)
    // on the parent. The chained arg() calls fill the lowest number left each time, so their order
    // must match %1 to %5.
    return QStringLiteral(R"(
        push %2, "%1", "square", 3; push "%5"; getvariable; push "attachMovie"; callmethod; pop
        push "%5"; getvariable; push "%1"; getmember; push "_x", %3; setmember
        push "%5"; getvariable; push "%1"; getmember; push "_y", %4; setmember
    )")
        .arg(name)
        .arg(depth)
        .arg(at.x())
        .arg(at.y())
        .arg(parent);
}

// Sets `property` of the clip `path` (a name under _root) to `value`, written as the assembler takes it.
QString set(const QString &path, const QString &property, const QString &value)
{
    // The value is pasted in as source: true or 1.9 stands bare, while a string has to bring its
    // own quotes. All three are replaced in one arg() call, so a percent sign in one is not filled
    // by the next.
    return QStringLiteral(R"(push "%1"; getvariable; push "%2", %3; setmember
    )")
        .arg(path, property, value);
}

// Gathers only what is traced while `input` runs. The frame script has run when the player was
// built, so its own traces, such as those of a setFocus call, are not among them.
QStringList tracesOf(playback::Player &player, const std::function<void()> &input)
{
    QStringList lines;
    player.setTraceHandler([&lines](const QString &text) { lines << text; });
    input();
    // The handler holds a reference to the local list, so it must be gone before this function
    // returns; a later trace would otherwise write to a dead object.
    player.setTraceHandler({});
    return lines;
}

} // namespace

class tst_Focus : public QObject
{
    Q_OBJECT

private slots:
    void tabVisitsObjectsInFlashsOrder_data();
    void tabVisitsObjectsInFlashsOrder();
    void tabIndexReadsAsFlashKeepsIt_data();
    void tabIndexReadsAsFlashKeepsIt();
    void keysReachTheFocusWhileItsHighlightIsOn_data();
    void keysReachTheFocusWhileItsHighlightIsOn();
    void setFocusTakesOnlyWhatMayHoldIt_data();
    void setFocusTakesOnlyWhatMayHoldIt();
    void theFocusRectangleShowsUntilTheMouseMoves();
    void textTypedWithoutAKeyGoesToTheFocusedField();
    void theMouseReachesObjectsAsInFlash_data();
    void theMouseReachesObjectsAsInFlash();
};

void tst_Focus::tabVisitsObjectsInFlashsOrder_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("tabs");
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<QStringList>("visited");

    // The positions are chosen so that neither depth nor x alone gives the expected order. A line
    // that falls one pixel in six ranks a point by x + 6y: c is at 0, b at 40 and a at 10 + 6 × 30
    // = 190, so Tab goes c, b, a.
    const QString threeSquares = square("a", 1, {10, 30}) + square("b", 2, {40, 0}) + square("c", 3, {0, 0});
    const QString allEnabled =
        set("a", "tabEnabled", "true") + set("b", "tabEnabled", "true") + set("c", "tabEnabled", "true");
    // The fourth Tab shows that the order starts again from the first object.
    const QStringList cba = {"_level0.c", "_level0.b", "_level0.a", "_level0.c"};
    QTest::newRow("by position, along lines falling one in six") << threeSquares + allEnabled << 4 << false << cba;
    QTest::newRow("Shift goes backwards")
        << threeSquares + allEnabled << 4 << true << QStringList{"_level0.a", "_level0.b", "_level0.c", "_level0.a"};
    // 6 × 1 pixel down is 6 pixels across: the line meets a and b at once.
    QTest::newRow("one of two a line meets at once")
        << square("a", 1, {6, 0}) + square("b", 2, {0, 1}) + square("c", 3, {40, 40}) + allEnabled << 3 << false
        << QStringList{"_level0.a", "_level0.c", "_level0.a"};
    // Once an object has an index, those without one drop out: c is enabled but never visited.
    QTest::newRow("tabIndex orders and leaves the rest out")
        << threeSquares + allEnabled + set("a", "tabIndex", "2") + set("b", "tabIndex", "1") << 3 << false
        << QStringList{"_level0.b", "_level0.a", "_level0.b"};
    // c gets its index before a does, yet a comes first, so it is the depth (1 before 3) that
    // decides and not the order of setting. An index is enough here to put a clip in the order
    // without tabEnabled; b has neither and stays out.
    QTest::newRow("equal indices keep the depth order")
        << threeSquares + set("c", "tabIndex", "1") + set("a", "tabIndex", "1") << 3 << false
        << QStringList{"_level0.a", "_level0.c", "_level0.a"};
    // The last assignment wins: b is first enabled with the others and then turned off.
    QTest::newRow("tabEnabled false leaves a clip out")
        << threeSquares + allEnabled + set("b", "tabEnabled", "false") << 3 << false
        << QStringList{"_level0.c", "_level0.a", "_level0.c"};
    QTest::newRow("an invisible clip is left out") << threeSquares + allEnabled + set("c", "_visible", "false") << 3
                                                   << false << QStringList{"_level0.b", "_level0.a", "_level0.b"};
    // The only object in the order keeps the focus: no second move is heard.
    QTest::newRow("a button handler, even undefined, puts a clip in")
        << threeSquares + QStringLiteral(R"(push "b"; getvariable; push "onRelease"; push undefined; setmember
        )")
        << 2 << false << QStringList{"_level0.b"};
    // The inner square is enabled itself, but its parent's tabChildren keeps it out, which leaves
    // b alone. The second Tab then moves nothing and traces nothing.
    QTest::newRow("tabChildren false leaves out what is inside")
        << threeSquares + square("inner", 1, {0, 0}, "a") + set("a.inner", "tabEnabled", "true") +
               set("b", "tabEnabled", "true") + set("a", "tabChildren", "false")
        << 2 << false << QStringList{"_level0.b"};
}

// Compares the whole list of focus changes, so a missing, extra or repeated move fails the test.
void tst_Focus::tabVisitsObjectsInFlashsOrder()
{
    QFETCH(QString, script);
    QFETCH(int, tabs);
    QFETCH(bool, backwards);
    QFETCH(QStringList, visited);
    playback::Player player(load(focusMovie(script)));
    QVERIFY(!player.scriptHalted());
    const QStringList lines = tracesOf(player, [&] {
        // Shift goes down before the first Tab and is not released, so it holds for all of them.
        if (backwards)
            player.keyPress(shiftKey, 0);
        for (int tab = 0; tab < tabs; ++tab) {
            player.keyPress(tabKey, 0);
            player.keyRelease(tabKey, 0);
        }
    });
    QCOMPARE(lines, visited);
}

void tst_Focus::tabIndexReadsAsFlashKeepsIt_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("read");

    // Clip and field both get the name "a", so that the test can set and read tabIndex in the same
    // way for either.
    const QString clip = square("a", 1, {0, 0});
    const QString field = QStringLiteral(R"(push 20, 20, 0, 0, 2, "a", 6; push "_root"; getvariable
        push "createTextField"; callmethod; pop
    )");
    QTest::newRow("a clip's, signed") << clip << "-4"
                                      << "-4";
    // The value is the string "x" with its quotes; it is no number and becomes NaN.
    QTest::newRow("a clip's, NaN as the lowest integer") << clip << "\"x\""
                                                         << "-2147483648";
    // 2147483648 is one more than the largest signed 32-bit integer, and it reads back as the
    // lowest one rather than being cut to the largest.
    QTest::newRow("a clip's, past the range as the lowest integer") << clip << "2147483648"
                                                                    << "-2147483648";
    QTest::newRow("a clip's, truncated") << clip << "1.9"
                                         << "1";
    QTest::newRow("-1 is none") << clip << "-1"
                                << "undefined";
    QTest::newRow("undefined is none") << clip << "undefined"
                                       << "undefined";
    // The same bits read without a sign: -4 becomes 4294967296 - 4 = 4294967292.
    QTest::newRow("a field's, unsigned") << field << "-4"
                                         << "4294967292";
    QTest::newRow("a field's, NaN as 0") << field << "\"x\""
                                         << "0";
    // 4294967296 - 2147483648 = 2147483648, a value that a clip would give back as negative.
    QTest::newRow("a field's, wrapped") << field << "-2147483648"
                                        << "2147483648";
}

// The script sets tabIndex and traces it at once. Comparing with a list of one also makes sure
// that setting it moves no focus, which the listener would trace.
void tst_Focus::tabIndexReadsAsFlashKeepsIt()
{
    QFETCH(QString, object);
    QFETCH(QString, value);
    QFETCH(QString, read);
    QStringList lines;
    playback::Player player(load(focusMovie(object + set("a", "tabIndex", value) + QStringLiteral(R"(
        push "a"; getvariable; push "tabIndex"; getmember; trace)"))));
    player.setTraceHandler([&lines](const QString &text) { lines << text; });
    // The script has already run once when the player was built, before a handler could be set;
    // this runs it again with the handler in place.
    player.restart();
    QCOMPARE(lines, QStringList{read});
}

void tst_Focus::keysReachTheFocusWhileItsHighlightIsOn_data()
{
    QTest::addColumn<bool>("clickFirst");
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("heard");

    QTest::newRow("a key down and up reach the focus only") << false << 37 << QStringList{"a down", "a up"};
    // The press and the release both come between the key's own down and up.
    QTest::newRow("Enter presses and releases the focus shown")
        << false << enterKey << QStringList{"a down", "a press", "a release", "a up"};
    QTest::newRow("after a click the focus hears no key") << true << enterKey << QStringList{};
}

// Gives both squares the same four handlers but focuses only a, so a key that reached b would show
// up as a "b" line.
void tst_Focus::keysReachTheFocusWhileItsHighlightIsOn()
{
    QFETCH(bool, clickFirst);
    QFETCH(int, key);
    QFETCH(QStringList, heard);
    QString script = square("a", 1, {0, 0}) + square("b", 2, {40, 0});
    for (const QString clip : {"a", "b"}) {
        for (const auto &[handler, word] : {std::pair{"onKeyDown", "down"}, std::pair{"onKeyUp", "up"},
                                            std::pair{"onPress", "press"}, std::pair{"onRelease", "release"}})
            script +=
                QStringLiteral(R"(push "%1"; getvariable; push "%2"; function () { push "%1 %3"; trace }; setmember
            )")
                    .arg(clip, QLatin1String(handler), QLatin1String(word));
    }
    // This focus is set by the script and not by Tab, and keys reach it all the same.
    script += QStringLiteral(R"(push "a"; getvariable; push 1; push "Selection"; getvariable; push "setFocus"
        callmethod; pop
    )");
    playback::Player player(load(focusMovie(script)));
    QVERIFY(!player.scriptHalted());
    if (clickFirst) {
        // The point (70, 50) is outside both squares, which end at x = 60 and y = 20, so the click
        // presses neither. It comes before the traces are gathered, so whatever it causes itself
        // is not in the list. Player positions are in twips, hence the factor 20.
        player.mouseMove(QPointF(70, 50) * 20);
        player.mousePress();
        player.mouseRelease();
    }
    const QStringList lines = tracesOf(player, [&] {
        player.keyPress(key, 0);
        player.keyRelease(key, 0);
    });
    QCOMPARE(lines, heard);
}

// "null" stands for a refusal: nothing had the focus before, so getFocus still finds none. A focus
// that is taken reads back as the full path of the clip.
void tst_Focus::setFocusTakesOnlyWhatMayHoldIt_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("focus");

    const QString clip = square("a", 1, {0, 0});
    QTest::newRow("a plain clip refuses it") << clip << "a"
                                             << "null";
    QTest::newRow("a clip with focusEnabled takes it") << clip + set("a", "focusEnabled", "true") << "a"
                                                       << "_level0.a";
    QTest::newRow("a clip acting as a button takes it") << clip + QStringLiteral(R"(
        push "a"; getvariable; push "onPress"; function () { }; setmember
        )") << "a"
                                                        << "_level0.a";
    // Has focusEnabled set as in the row that succeeds, so what refuses the focus here is being
    // the root and not a missing flag.
    QTest::newRow("the root never does") << set("_root", "focusEnabled", "true") << "_root"
                                         << "null";
}

// Reads the result back through getFocus and not through the listener, which would say nothing
// when the focus is refused.
void tst_Focus::setFocusTakesOnlyWhatMayHoldIt()
{
    QFETCH(QString, script);
    QFETCH(QString, target);
    QFETCH(QString, focus);
    QStringList lines;
    playback::Player player(load(focusMovie(script + QStringLiteral(R"(
        push "%1"; getvariable; push 1; push "Selection"; getvariable; push "setFocus"; callmethod; pop
        push 0; push "Selection"; getvariable; push "getFocus"; callmethod; trace)")
                                                         .arg(target))));
    player.setTraceHandler([&lines](const QString &text) { lines << text; });
    player.restart();
    // Guards last(), which needs a list that is not empty. Only the last line counts, because a
    // setFocus that succeeds makes the listener trace a line of its own first.
    QVERIFY(!lines.isEmpty());
    QCOMPARE(lines.last(), focus);
}

// Compares pixels before Tab, after it and after a mouse move. The square covers 20 to 39 both
// ways, so x = 21 lies inside its left edge and is red whenever the rectangle is not drawn.
void tst_Focus::theFocusRectangleShowsUntilTheMouseMoves()
{
    playback::Player player(load(focusMovie(square("a", 1, {20, 20}) + set("a", "tabEnabled", "true"))));
    const QColor yellow(255, 255, 0);
    QCOMPARE(picture(player).pixelColor(21, 30), QColor(Qt::red));
    player.keyPress(tabKey, 0);
    const QImage shown = picture(player);
    // Yellow at 20 and 22 and red at 23 make the frame three pixels wide, drawn inside the
    // square's edge. The corner at (39, 39) shows that it reaches the far sides as well.
    QCOMPARE(shown.pixelColor(20, 30), yellow);
    QCOMPARE(shown.pixelColor(22, 30), yellow);
    QCOMPARE(shown.pixelColor(23, 30), QColor(Qt::red));
    QCOMPARE(shown.pixelColor(39, 39), yellow);
    // The move ends away from the square: moving the mouse at all hides the rectangle, without a
    // click.
    player.mouseMove(QPointF(70, 50) * 20);
    QCOMPARE(picture(player).pixelColor(21, 30), QColor(Qt::red));
}

// Calls typeText with no keyPress before it. The field has the focus from the script, and
// onChanged traces its whole text after each change, so two calls are expected to give two lines.
void tst_Focus::textTypedWithoutAKeyGoesToTheFocusedField()
{
    playback::Player player(load(focusMovie(QStringLiteral(R"(
        push 20, 40, 0, 0, 1, "t", 6; push "_root"; getvariable; push "createTextField"; callmethod; pop
        push "t"; getvariable; push "type", "input"; setmember
        push "t"; getvariable; push "maxChars", 3; setmember
        push "t"; getvariable; push "onChanged"; function () { push "t"; getvariable; push "text"; getmember; trace }
        setmember
        push "t"; getvariable; push 1; push "Selection"; getvariable; push "setFocus"; callmethod; pop
    )"))));
    QVERIFY(!player.scriptHalted());
    // A character beyond 16 bits counts as one, and none goes past maxChars.
    const QStringList lines = tracesOf(player, [&] {
        player.typeText(QStringLiteral("ä"));
        player.typeText(QString::fromUcs4(U"\U0001D79E") + QStringLiteral("bc"));
    });
    // The second call offers three characters where two fit: with "ä" already there, the big
    // character is the second and "b" the third, and "c" is dropped. In QString's 16-bit units
    // that text is four long, so a limit counted in units would have lost "b" too. The call is
    // heard as one change and not as one for each character.
    QCOMPARE(lines, (QStringList{QStringLiteral("ä"), QStringLiteral("ä") + QString::fromUcs4(U"\U0001D79E") + "b"}));
}

void tst_Focus::theMouseReachesObjectsAsInFlash_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("input");
    QTest::addColumn<QStringList>("heard");

    // Makes the source that sets a handler tracing a fixed text, so the order of lines shows the
    // order in which handlers ran.
    const auto handler = [](const QString &path, const QString &name, const QString &text) {
        return QStringLiteral(R"(push "%1"; getvariable; push "%2"; function () { push "%3"; trace }; setmember
        )")
            .arg(path, name, text);
    };
    // A field of 20 × 20 pixels at (40, 40), clear of the squares, which end at y = 20. Its type
    // is left unset, so it is not an input field.
    const QString field = QStringLiteral(R"(push 20, 20, 40, 40, 3, "t", 6; push "_root"; getvariable
        push "createTextField"; callmethod; pop
    )");
    QTest::newRow("mouse handlers reach clips, not fields")
        << square("a", 1, {0, 0}) + field + handler("a", "onMouseDown", "a down") +
               handler("t", "onMouseDown", "t down")
        << QStringList{"press"} << QStringList{"a down"};
    // a is made first but lies deeper in number (2 against 1), so the two possible orders differ
    // and the expected one can only come from the order of making.
    QTest::newRow("the clip made last hears first, the root last")
        << square("a", 2, {0, 0}) + square("b", 1, {40, 0}) + handler("a", "onMouseMove", "a") +
               handler("b", "onMouseMove", "b") + handler("_root", "onMouseMove", "root")
        << QStringList{"move 5 5"} << QStringList{"b", "a", "root"};
    // The press lands on the empty stage at (5, 50); only then does the pointer move onto a, which
    // spans 40 to 60 across.
    QTest::newRow("a press made elsewhere goes over to a clip tracked as a menu")
        << square("a", 1, {40, 0}) + set("a", "trackAsMenu", "true") + handler("a", "onDragOver", "over a")
        << QStringList{"move 5 50", "press", "move 45 5"} << QStringList{"over a"};
    // The same drag without the flag, followed by a release and one more move inside a. Over the
    // whole input a hears a single roll-over and no drag-over.
    QTest::newRow("without trackAsMenu a press made elsewhere brings no drag-over")
        << square("a", 1, {40, 0}) + handler("a", "onDragOver", "over a") + handler("a", "onRollOver", "rolled a")
        << QStringList{"move 5 50", "press", "move 45 5", "release", "move 46 5"} << QStringList{"rolled a"};
    // The second line is the listener's: when the click at (5, 5) takes the focus away, the new
    // object is null.
    QTest::newRow("a click focuses a selectable field, and one elsewhere takes it away")
        << field << QStringList{"move 45 45", "press", "release", "move 5 5", "press", "release"}
        << QStringList{"_level0.t", "null"};
}

// Plays the row's steps in order. "move x y" gives whole pixels, turned into twips for the player;
// any word other than "move" and "press" counts as a release, so a misspelt step would release the
// button without a warning.
void tst_Focus::theMouseReachesObjectsAsInFlash()
{
    QFETCH(QString, script);
    QFETCH(QStringList, input);
    QFETCH(QStringList, heard);
    playback::Player player(load(focusMovie(script)));
    QVERIFY(!player.scriptHalted());
    const QStringList lines = tracesOf(player, [&] {
        for (const QString &step : std::as_const(input)) {
            const QStringList words = step.split(u' ');
            if (words.first() == u"move")
                player.mouseMove(QPointF(words.at(1).toInt(), words.at(2).toInt()) * 20);
            else if (words.first() == u"press")
                player.mousePress();
            else
                player.mouseRelease();
        }
    });
    QCOMPARE(lines, heard);
}

QTEST_MAIN(tst_Focus)
#include "tst_focus.moc"
