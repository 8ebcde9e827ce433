// Movies small on disk that would take the launcher's memory or time: each is refused at load, so that
// Ruffle plays it in its own process, or its script is stopped while it plays. Each fixture is big
// enough to have cost gigabytes or minutes before the bounds.

#include "playback/movie.h"
#include "playback/player.h"
#include "tests/playback/hostilefixtures.h"
#include "tests/playback/moviefixtures.h"

#include <QtTest>

using playback::EngineFailure;

// The tables belong together: refusedAtLoad takes sizes past a bound, moviesWithinTheBoundsPlay
// sizes at or under it, and the costly frames start from a movie the load accepts. Moving a bound
// means looking at both sides of it.
class TestBudgets : public QObject
{
    Q_OBJECT

private slots:
    void refusedAtLoad_data();
    void refusedAtLoad();
    void aGrowingScriptRunsOutOfMemory_data();
    void aGrowingScriptRunsOutOfMemory();
    void moviesWithinTheBoundsPlay_data();
    void moviesWithinTheBoundsPlay();
    void aFrameTooCostlyToFillStopsTheMovie_data();
    void aFrameTooCostlyToFillStopsTheMovie();
};

void TestBudgets::refusedAtLoad_data()
{
    QTest::addColumn<QByteArray>("movie");
    QTest::addColumn<EngineFailure::Kind>("kind");
    QTest::addColumn<QString>("reason");
    const auto unsupported = EngineFailure::Kind::Unsupported;
    // This movie is also past the limit on frames, but the count of tags stops the reading first,
    // so the kind is Unreadable and not Unsupported.
    QTest::newRow("two million empty frames")
        << fixtures::emptyFramesMovie(2'000'000) << EngineFailure::Kind::Unreadable
        << QStringLiteral("more than 1000000 tags");
    QTest::newRow("100 000 empty frames") << fixtures::emptyFramesMovie(100'000) << unsupported
                                          << QStringLiteral("a timeline of 100000 frames (at most 16000)");
    // Each sprite stands exactly at the limit for one timeline, so only the total can refuse it:
    // 40 × 16000 frames and the main timeline's own one make 640001.
    QTest::newRow("forty sprites of 16 000 empty frames")
        << fixtures::spritesOfEmptyFramesMovie(40, 16'000) << unsupported
        << QStringLiteral("timelines of 640001 frames in all (at most 64000)");
    // At four bytes a pixel, 4095 × 4095 × 4 × 16 is 1073217600 bytes, 1023.5 MB, which the
    // message cuts to 1023.
    QTest::newRow("sixteen bitmaps of 4095 pixels a side")
        << fixtures::bitmapsMovie(16, {4095, 4095}) << unsupported
        << QStringLiteral("bitmaps of 1023 MB decoded (at most 768)");
    QTest::newRow("a shape of 100 000 crossing edges") << fixtures::crossingEdgesMovie(100'000) << unsupported
                                                       << QStringLiteral("a shape of 100001 edges (at most 30000)");
    // 5000 edges are well under the 30000 a shape may have; what refuses the movie is how often
    // they span the stage.
    QTest::newRow("a shape of 5 000 edges across the stage")
        << fixtures::crossingEdgesMovie(5'000) << unsupported
        << QStringLiteral("a shape whose edges span the stage 5000 times (at most 2000)");
    // The same number of edges laid the other way meets a bound of its own, with its own wording,
    // so neither row can stand in for the other.
    QTest::newRow("a shape of 5 000 edges across the stage's width")
        << fixtures::wideEdgesMovie(5'000) << unsupported
        << QStringLiteral("a shape whose edges run across the stage 5000 times (at most 2000)");
}

void TestBudgets::refusedAtLoad()
{
    QFETCH(QByteArray, movie);
    QFETCH(EngineFailure::Kind, kind);
    QFETCH(QString, reason);
    const playback::LoadResult loaded = playback::Movie::load(movie);
    QVERIFY(!loaded.movie);
    QCOMPARE(loaded.failure->kind, kind);
    // The detail may say more than the reason, hence contains; on a mismatch the whole detail is
    // printed.
    QVERIFY2(loaded.failure->detail.contains(reason), qPrintable(loaded.failure->detail));
    QVERIFY(loaded.failure->wantsAnotherEngine());
}

// Without a budget for all they hold, these reached gigabytes within seconds: each string, and the
// objects' count, stayed under its own limit.
void TestBudgets::aGrowingScriptRunsOutOfMemory_data()
{
    QTest::addColumn<QByteArray>("movie");
    QTest::newRow("a string of 16 MB kept per loop") << fixtures::growingStringsMovie(23);
    QTest::newRow("100 000 objects kept per loop") << fixtures::growingObjectsMovie(100'000);
}

void TestBudgets::aGrowingScriptRunsOutOfMemory()
{
    QFETCH(QByteArray, movie);
    const playback::LoadResult loaded = playback::Movie::load(movie);
    QVERIFY(loaded.movie);
    playback::Player player(loaded.movie);
    // The cap of 300 frames makes a script that never hits its budget fail at the check below and
    // not run on for ever.
    for (int frame = 0; frame < 300 && !player.failure(); ++frame)
        player.advance();
    QVERIFY(player.failure());
    QCOMPARE(player.failure()->kind, EngineFailure::Kind::ScriptHalted);
    // ScriptHalted alone would not tell which limit ended the script; the status has to name
    // memory.
    QCOMPARE(player.failure()->script, avm1::Status::OutOfMemory);
}

void TestBudgets::moviesWithinTheBoundsPlay_data()
{
    QTest::addColumn<QByteArray>("movie");
    // Exactly the limit of one timeline, so the bound must let its own value through.
    QTest::newRow("16 000 empty frames") << fixtures::emptyFramesMovie(16'000);
    // Four of these bitmaps decode to just under 256 MB, against a limit of 768.
    QTest::newRow("four bitmaps of 4095 pixels a side") << fixtures::bitmapsMovie(4, {4095, 4095});
    QTest::newRow("a shape of 1 500 edges across the stage") << fixtures::crossingEdgesMovie(1'500);
    QTest::newRow("a shape of 1 500 edges across the stage's width") << fixtures::wideEdgesMovie(1'500);
}

void TestBudgets::moviesWithinTheBoundsPlay()
{
    QFETCH(QByteArray, movie);
    const playback::LoadResult loaded = playback::Movie::load(movie);
    // Loading is the whole test here; no player is made.
    QVERIFY2(loaded.movie, loaded.failure ? qPrintable(playback::failureText(*loaded.failure)) : "");
}

// Each shape is within the load's bounds; placed many times, or drawn into a large picture, a frame
// of them would keep Qt's fill busy for seconds.
void TestBudgets::aFrameTooCostlyToFillStopsTheMovie_data()
{
    QTest::addColumn<int>("placements");
    QTest::addColumn<QSize>("pictureSize");
    QTest::addColumn<bool>("stops");
    const QSize large(1024, 768);
    QTest::newRow("placed once") << 1 << fixtures::stage << false;
    QTest::newRow("placed ten times") << 10 << fixtures::stage << false;
    QTest::newRow("placed sixty times") << 60 << fixtures::stage << true;
    // Ten placements pass at the stage's size and fail here, so the cost has to grow with the
    // pixels filled and not just with the placements.
    QTest::newRow("placed ten times in a large picture") << 10 << large << true;
}

void TestBudgets::aFrameTooCostlyToFillStopsTheMovie()
{
    QFETCH(int, placements);
    QFETCH(QSize, pictureSize);
    QFETCH(bool, stops);
    const playback::LoadResult loaded = playback::Movie::load(fixtures::wideEdgesMovie(1'500, placements));
    QVERIFY2(loaded.movie, loaded.failure ? qPrintable(playback::failureText(*loaded.failure)) : "");
    playback::Player player(loaded.movie);
    // The failure is read after the picture is drawn, because the size that decides the cost is
    // not known before.
    fixtures::picture(player, pictureSize);
    const std::optional<EngineFailure> failure = player.failure();
    QCOMPARE(failure.has_value(), stops);
    if (stops) {
        QCOMPARE(failure->kind, EngineFailure::Kind::TooCostly);
        QVERIFY(failure->wantsAnotherEngine());
    }
}

// A QCoreApplication is enough, as the pictures are images in memory and no window is opened.
QTEST_GUILESS_MAIN(TestBudgets)
#include "tst_budgets.moc"
