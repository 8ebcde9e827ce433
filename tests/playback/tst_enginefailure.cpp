/*
 * Follows a failure along a movie's life: failures built straight from their factory functions,
 * failures that come out of loading a movie's bytes, and failures that arise in a running player.
 * Qt Test runs the function ending in _data first, then the slot of the same name once for each
 * row, which fetches the columns by name and type. The first part fixes the wording and the choice
 * of another engine; the other two check that movie bytes and scripts lead to the expected kind,
 * frame and text or detail. The last part also holds rows that must not fail, marked by an empty
 * built-in name.
 */
#include "tests/playback/moviefixtures.h"

#include "playback/classification.h"
#include "playback/enginefailure.h"
#include "playback/player.h"
#include "swf/result.h"
#include "swf/tagcode.h"
#include "tests/support/actionassembler.h"

#include <QtTest>

using Kind = playback::EngineFailure::Kind;

// The line the player window logs and the tools print for each way our engine gives a movie up, and
// which of them send the movie to another engine.
class tst_EngineFailure : public QObject
{
    Q_OBJECT

private slots:
    void eachFailureHasItsLine_data();
    void eachFailureHasItsLine();
    void aMovieNotPlayedNativelySaysWhy_data();
    void aMovieNotPlayedNativelySaysWhy();
    void aBuiltinReachedWhilePlayingHandsOver_data();
    void aBuiltinReachedWhilePlayingHandsOver();
};

// The failures are built by hand, so this table needs no movie and pins the text alone. Only the
// four halted scripts expect false in the last column; the other rows expect the movie to go to
// another engine.
void tst_EngineFailure::eachFailureHasItsLine_data()
{
    QTest::addColumn<playback::EngineFailure>("failure");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("anotherEngine");

    // A refusal carries both unsupported tags and other problems, so that the line shows how they
    // are joined: tags come first, each with its name and number, then the problems after a
    // semicolon.
    playback::Classification refused;
    refused.unsupportedTags = {quint16(swf::TagCode::DefineSound)};
    refused.problems = {QStringLiteral("sound format 11")};
    using playback::EngineFailure;
    // clang-format off
    QTest::newRow("a file that cannot be read") << EngineFailure::unreadable(QStringLiteral("not a regular file"))
        << "not a readable movie: not a regular file" << true;
    // The reason may be plain text, as in the row above, or a swf::Error, whose code supplies "not
    // a SWF movie" and whose detail follows it.
    QTest::newRow("bytes that are not a movie")
        << EngineFailure::unreadable(swf::Error{swf::ErrorCode::NotSwf, QStringLiteral("signature 787878"), 0})
        << "not a readable movie: not a SWF movie signature 787878" << true;
    QTest::newRow("refused by the support table") << EngineFailure::unsupported(refused)
        << "not played natively: unsupported tag DefineSound (14); sound format 11" << true;
    QTest::newRow("a record that cannot be loaded")
        << EngineFailure::damaged(QStringLiteral("DefineBitsLossless at offset 21: damaged record"))
        << "DefineBitsLossless at offset 21: damaged record" << true;
    // The halted rows differ in their frame (3, 1, 7, 2), so a line that ignored the frame it was
    // given would fail.
    QTest::newRow("a script that runs too long") << EngineFailure::scriptHalted(avm1::Status::TooSlow, 3)
        << "script stopped: it ran too long (frame 3)" << false;
    QTest::newRow("a script whose code is damaged") << EngineFailure::scriptHalted(avm1::Status::MalformedCode, 1)
        << "script stopped: its code is damaged (frame 1)" << false;
    QTest::newRow("a script that recurses without end") << EngineFailure::scriptHalted(avm1::Status::StackOverflow, 7)
        << "script stopped: its calls or its stack went too deep (frame 7)" << false;
    QTest::newRow("a script that fills the memory") << EngineFailure::scriptHalted(avm1::Status::OutOfMemory, 2)
        << "script stopped: it used too much memory (frame 2)" << false;
    QTest::newRow("a picture that cannot be drawn")
        << EngineFailure::damagedPicture(QStringLiteral("bitmap 1 cannot be decoded"), 2)
        << "bitmap 1 cannot be decoded (frame 2)" << true;
    // The first number is the nesting limit quoted in the text, the second the frame.
    QTest::newRow("sprites nested past the limit") << EngineFailure::tooDeep(256, 1)
        << "clips nested too deep: more than 256 levels (frame 1)" << true;
    QTest::newRow("a built-in reached while playing") << EngineFailure::lacksBuiltin(QStringLiteral("LoadVars"), 4)
        << "uses a Flash built-in our engine does not do: LoadVars (frame 4)" << true;
    // clang-format on
}

void tst_EngineFailure::eachFailureHasItsLine()
{
    QFETCH(playback::EngineFailure, failure);
    QFETCH(QString, line);
    QFETCH(bool, anotherEngine);
    QCOMPARE(playback::failureText(failure), line);
    QCOMPARE(failure.wantsAnotherEngine(), anotherEngine);
}

void tst_EngineFailure::aMovieNotPlayedNativelySaysWhy_data()
{
    QTest::addColumn<QByteArray>("movie");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("line");

    // This movie is well formed but holds a sound stream the support table refuses, so it gets
    // past the reader and fails as Unsupported, while the row of 300 x bytes already fails as
    // Unreadable. The signature in that line is the first three bytes in hex: x is 0x78, hence
    // 787878.
    swf::MovieWriter speex = fixtures::newMovie();
    speex.tag(swf::TagCode::SoundStreamHead2, QByteArray("\x02\xb2\x40\x01", 4)).showFrame();
    // clang-format off
    QTest::newRow("no movie at all") << QByteArray(300, 'x') << Kind::Unreadable
        << "not a readable movie: not a SWF movie signature 787878";
    QTest::newRow("a sound only Ruffle plays") << speex.movie() << Kind::Unsupported
        << "not played natively: sound format 11";
    // clang-format on
}

// Loads the raw bytes and checks that a failed load gives a failure in place of a movie. The check
// that the failure is there must come before the lines that dereference it; QVERIFY leaves the
// function when it fails.
void tst_EngineFailure::aMovieNotPlayedNativelySaysWhy()
{
    QFETCH(QByteArray, movie);
    QFETCH(Kind, kind);
    QFETCH(QString, line);
    const playback::LoadResult loaded = playback::Movie::load(movie);
    QVERIFY(!loaded.movie);
    QVERIFY(loaded.failure);
    QCOMPARE(loaded.failure->kind, kind);
    // Nothing has been played yet, so the frame is 0, and the expected lines end without a "(frame
    // n)" part.
    QCOMPARE(loaded.failure->frame, 0);
    QCOMPARE(playback::failureText(*loaded.failure), line);
}

// Names built from strings pass the support table; reaching them on the second frame hands the movie
// over there. Names Flash does not give stay undefined, as there.
void tst_EngineFailure::aBuiltinReachedWhilePlayingHandsOver_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("builtin");

    // Here and below, add2 joins two strings on the stack, so the full name exists only once the
    // script runs: "XML" and "Socket" become XMLSocket just before getvariable looks it up.
    QTest::newRow("a class through eval") << R"(push "XML", "Socket"; add2; getvariable; pop)"
                                          << "XMLSocket";
    // Calls take their operands from the top of the stack: the name, then the argument count, then
    // the arguments. The 0 pushed first is thus the count for newobject.
    QTest::newRow("a class constructed by a built name") << R"(push 0, "Local", "Connection"; add2; newobject; pop)"
                                                         << "LocalConnection";
    // The very first 0 waits under the new object and serves as the argument count of send.
    // LoadVars itself can be constructed; the failure names the method as well as the class.
    QTest::newRow("sending variables, by a built name")
        << R"(push 0; push 0, "Load", "Vars"; add2; newobject; push "se", "nd"; add2; callmethod; pop)"
        << "LoadVars.send";
    QTest::newRow("a global function by a built name") << R"(push 0, "show", "RedrawRegions"; add2; callfunction; pop)"
                                                       << "showRedrawRegions";
    // Arguments are pushed last one first: above the name's count of 2 lies nothing else, and
    // below it come 2 and then 0, which makes the call ASnative(2, 0).
    QTest::newRow("a native table the engine lacks, by number") << R"(push 0, 2, 2, "ASnative"; callfunction; pop)"
                                                                << "ASnative(2, 0)";
    QTest::newRow("a clip's sound method")
        << R"(push 0, "_root"; getvariable; push "attach", "Audio"; add2; callmethod; pop)"
        << "MovieClip.attachAudio";
    QTest::newRow("a bitmap's method not done, by a built name")
        << R"(push 0, 2, 2, 2, "flash"; getvariable; push "display"; getmember; push "BitmapData"; newmethod
              push "generateFilter", "Rect"; add2; callmethod; pop)"
        << "BitmapData.generateFilterRect";
    // Common start of the field rows: createTextField("t", 1, 0, 0, 100, 40) on the root, the text
    // "abc", and a new TextFormat kept in register 1 for the rows that push r:1.
    const QString field =
        R"(push 40, 100, 0, 0, 1, "t", 6, "_root"; getvariable; push "createTextField"; callmethod; pop
                             push "t"; getvariable; push "text", "abc"; setmember
                             push 0, "TextFormat"; newobject; store 1; pop
                             )";
    // Calls setTextFormat(0, 2, format), which covers "ab" of "abc". The empty built-in name says
    // that playing must go on.
    QTest::newRow("a format for part of a field's text")
        << field + R"(push r:1, 2, 0, 3, "t"; getvariable; push "setTextFormat"; callmethod; pop)" << QString();
    // Covers the whole text in two ways: with the range 0 to 3, and with the format as the only
    // argument.
    QTest::newRow("a format for all of a field's text")
        << field + R"(push r:1, 3, 0, 3, "t"; getvariable; push "setTextFormat"; callmethod; pop
                      push r:1, 1, "t"; getvariable; push "setTextFormat"; callmethod; pop)"
        << QString();
    QTest::newRow("the selection of a field not in focus")
        << field + R"(push "x", 1, "t"; getvariable; push "replaceSel"; callmethod; pop)" << QString();
    // Moves the focus to the field first, the one difference from the row before it.
    QTest::newRow("the selection of the field in focus")
        << field + R"(push "t"; getvariable; push 1, "Selection"; getvariable; push "setFocus"; callmethod; pop
                      push "x", 1, "t"; getvariable; push "replaceSel"; callmethod; pop)"
        << QString();
    QTest::newRow("a function of the movie's own that it never defined")
        << R"(push 0, "showLesson"; callfunction; pop; push "answer"; getvariable; pop)" << QString();
    // SharedObject is a global name of Flash, but here it is looked up on a plain object, where it
    // is just a missing member. It must not be taken for the built-in.
    QTest::newRow("a global name as a plain object's member") << R"(push "o", 0, "Object"; newobject; setvariable
              push 0, "o"; getvariable; push "Shared", "Object"; add2; callmethod; pop)"
                                                              << QString();
}

// Puts the script on the second frame, so that the movie loads and starts without failure and only
// advance() reaches the built-in. An empty name in the row turns the test round: no failure may
// appear.
void tst_EngineFailure::aBuiltinReachedWhilePlayingHandsOver()
{
    QFETCH(QString, script);
    QFETCH(QString, builtin);
    swf::MovieWriter movie = fixtures::newMovie();
    movie.showFrame().doAction(assembleActions(script)).showFrame();
    const auto loaded = fixtures::load(movie.movie());
    QVERIFY(loaded);

    playback::Player player(loaded);
    // Shows that the failure found later comes from the second frame and not from loading or from
    // the first.
    QVERIFY(!player.failure());
    player.advance();
    const std::optional<playback::EngineFailure> failure = player.failure();
    if (builtin.isEmpty()) {
        // The message is built from the failure only if there is one, as an empty optional must
        // not be dereferenced.
        QVERIFY2(!failure, failure ? qPrintable(playback::failureText(*failure)) : "");
        return;
    }
    QVERIFY(failure);
    QCOMPARE(failure->kind, Kind::LacksBuiltin);
    QCOMPARE(failure->detail, builtin);
    QCOMPARE(failure->frame, 2);
    QVERIFY(failure->wantsAnotherEngine());
}

QTEST_MAIN(tst_EngineFailure)
#include "tst_enginefailure.moc"
