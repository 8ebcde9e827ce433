#include "playback/movie.h"
#include "playback/player.h"
#include "playback/timelinerunner.h"
#include "swf/bytewriter.h"
#include "swf/moviewriter.h"
#include "tests/playback/hostilefixtures.h"
#include "tests/playback/moviefixtures.h"
#include "tests/support/actionassembler.h"

#include <QtTest>

#include <optional>

using namespace fixtures;
using Kind = playback::EngineFailure::Kind;

namespace {

// An exported sprite whose first frame attaches another of itself inside.
QByteArray selfAttachingSprite()
{
    swf::MovieWriter movie = scriptMovie();
    movie.defineShape(rectangle(1, hostileSquare));
    swf::MovieWriter sprite;
    sprite.placeObject(place(1, 1));
    sprite.doAction(code(R"(push 1, "inner", "self", 3; push "this"; getvariable; push "attachMovie"; callmethod;
        pop; stop)"));
    sprite.showFrame();
    movie.defineSprite(2, 1, sprite);
    movie.tag(swf::TagCode::ExportAssets, swf::ByteWriter().u16(1).u16(2).string(QStringLiteral("self")).data());
    movie.placeObject(place(1, 2)).showFrame();
    return movie.movie();
}

// A function that calls itself `depth` times, in a movie that sets its recursion limit when given one.
QByteArray recursion(int depth, std::optional<int> limit = std::nullopt)
{
    swf::MovieWriter movie = scriptMovie();
    if (limit)
        movie.tag(swf::TagCode::ScriptLimits, swf::ByteWriter().u16(quint16(*limit)).u16(15).data());
    movie.defineShape(rectangle(1, hostileSquare));
    movie.placeObject(place(1, 1));
    movie.doAction(code(QStringLiteral(R"(
        function down(n) { push "n"; getvariable; push 1; less2; if bottom
            push "n"; getvariable; decrement; push 1, "down"; callfunction; pop
            bottom: push 0; return }
        push %1, 1, "down"; callfunction; pop; stop)")
                            .arg(depth)));
    movie.showFrame();
    return movie.movie();
}

// `count` bitmaps of `side` pixels square, all kept in an array, then a fill of each that touches
// all their pixels.
QByteArray bitmapHoard(int count, int side)
{
    swf::MovieWriter movie = scriptMovie();
    movie.defineShape(rectangle(1, hostileSquare));
    movie.placeObject(place(1, 1));
    movie.doAction(code(QStringLiteral(R"(
        push "list", 0; initarray; setvariable; push "i", 0; setvariable
        loop: push "i"; getvariable; push %1; less2; not; if done
        push 0, %2, %2, 2, "flash"; getvariable; push "display"; getmember; push "BitmapData"; newmethod
        push 1; push "list"; getvariable; push "push"; callmethod; pop
        push "i"; push "i"; getvariable; increment; setvariable; jump loop
        done: stop)")
                            .arg(count)
                            .arg(side)));
    movie.showFrame();
    return movie.movie();
}

} // namespace

// Movies built to break the engine: each plays some frames, painted, and ends with the outcome Flash
// gives where it has one, our engine's own failure where it does not.
class tst_HostileMovies : public QObject
{
    Q_OBJECT

private slots:
    void playsToItsOutcome_data();
    void playsToItsOutcome();
};

void tst_HostileMovies::playsToItsOutcome_data()
{
    QTest::addColumn<QByteArray>("movie");
    QTest::addColumn<int>("failure"); // an EngineFailure::Kind, or -1 for none
    QTest::addColumn<bool>("showsSquare");

    const int none = -1;
    const int tooDeep = int(Kind::TooDeep);
    const int halted = int(Kind::ScriptHalted);
    const int limit = playback::TimelineRunner::maxNesting;
    // clang-format off
    // A character id defined again keeps its first definition.
    QTest::newRow("a sprite redefined to place itself") << selfPlacingSprite() << none << true;
    QTest::newRow("two sprites placing each other") << spritesPlacingEachOther() << none << true;
    QTest::newRow("a chain of sprites at the nesting limit") << spriteChain(limit) << none << true;
    // Past it the innermost sprites are not made: the square is not reached.
    QTest::newRow("a chain one sprite past the limit") << spriteChain(limit + 1) << tooDeep << false;
    QTest::newRow("a chain of 60 000 sprites") << spriteChain(60000) << tooDeep << false;
    QTest::newRow("100 000 empty clips each inside the last") << nestedEmptyClips(100000) << tooDeep << true;
    QTest::newRow("a sprite that attaches itself inside itself") << selfAttachingSprite() << tooDeep << true;
    QTest::newRow("recursion within the default 256") << recursion(250) << none << true;
    QTest::newRow("recursion past the default 256") << recursion(260) << halted << true;
    QTest::newRow("recursion within the movie's ScriptLimits") << recursion(500, 600) << none << true;
    QTest::newRow("recursion past the movie's ScriptLimits") << recursion(60, 50) << halted << true;
    // The launcher's stack holds no more than 1000, whatever the movie asks.
    QTest::newRow("recursion within the engine's ceiling") << recursion(990, 65535) << none << true;
    QTest::newRow("recursion past the engine's ceiling") << recursion(1010, 65535) << halted << true;
    // Bitmaps count against the scripts' memory budget: a hoard of large ones stops the scripts.
    QTest::newRow("bitmaps within the memory budget") << bitmapHoard(100, 100) << none << true;
    QTest::newRow("bitmaps of Flash's largest size, hoarded") << bitmapHoard(1000, 2880) << halted << true;
    QTest::newRow("bitmaps past Flash's size are never made") << bitmapHoard(1000, 3000) << none << true;
    // clang-format on
}

void tst_HostileMovies::playsToItsOutcome()
{
    QFETCH(QByteArray, movie);
    QFETCH(int, failure);
    QFETCH(bool, showsSquare);
    const auto loaded = load(movie);
    QVERIFY(loaded);
    playback::Player player(loaded);
    QImage frame;
    for (int played = 0; played < 3; ++played) {
        frame = picture(player);
        player.advance();
    }
    const std::optional<playback::EngineFailure> found = player.failure();
    QCOMPARE(found ? int(found->kind) : -1, failure);
    QCOMPARE(frame.pixelColor(5, 5) == hostileSquare, showsSquare);
}

QTEST_MAIN(tst_HostileMovies)
#include "tst_hostilemovies.moc"
