// Movies small on disk that would take the launcher's memory or time: each is refused at load, so that
// Ruffle plays it in its own process, or its script is stopped while it plays. Each fixture is big
// enough to have cost gigabytes or minutes before the bounds.

#include "playback/movie.h"
#include "playback/player.h"
#include "tests/playback/hostilefixtures.h"

#include <QtTest>

using playback::EngineFailure;

class TestBudgets : public QObject
{
    Q_OBJECT

private slots:
    void refusedAtLoad_data();
    void refusedAtLoad();
    void aGrowingScriptRunsOutOfMemory();
    void moviesWithinTheBoundsPlay_data();
    void moviesWithinTheBoundsPlay();
};

void TestBudgets::refusedAtLoad_data()
{
    QTest::addColumn<QByteArray>("movie");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a million empty frames") << fixtures::emptyFramesMovie(1'000'000)
                                           << QStringLiteral("a timeline of 1000000 frames (at most 16000)");
    QTest::newRow("sixteen bitmaps of 4095 pixels a side")
        << fixtures::bitmapsMovie(16, {4095, 4095}) << QStringLiteral("bitmaps of 1023 MB decoded (at most 256)");
    QTest::newRow("a shape of 100 000 crossing edges")
        << fixtures::crossingEdgesMovie(100'000) << QStringLiteral("a shape of 100001 edges (at most 30000)");
}

void TestBudgets::refusedAtLoad()
{
    QFETCH(QByteArray, movie);
    QFETCH(QString, reason);
    const playback::LoadResult loaded = playback::Movie::load(movie);
    QVERIFY(!loaded.movie);
    QCOMPARE(loaded.failure->kind, EngineFailure::Kind::Unsupported);
    QVERIFY2(loaded.classification.reasons().contains(reason), qPrintable(loaded.failure->detail));
    QVERIFY(loaded.failure->wantsAnotherEngine());
}

// Each loop keeps another string of 16 MB: without a budget for all of them the player reached
// gigabytes within seconds.
void TestBudgets::aGrowingScriptRunsOutOfMemory()
{
    const playback::LoadResult loaded = playback::Movie::load(fixtures::growingStringsMovie(23));
    QVERIFY(loaded.movie);
    playback::Player player(loaded.movie);
    for (int frame = 0; frame < 300 && !player.failure(); ++frame)
        player.advance();
    QVERIFY(player.failure());
    QCOMPARE(player.failure()->kind, EngineFailure::Kind::ScriptHalted);
    QCOMPARE(player.failure()->script, avm1::Status::OutOfMemory);
}

void TestBudgets::moviesWithinTheBoundsPlay_data()
{
    QTest::addColumn<QByteArray>("movie");
    QTest::newRow("16 000 empty frames") << fixtures::emptyFramesMovie(16'000);
    QTest::newRow("four bitmaps of 4095 pixels a side") << fixtures::bitmapsMovie(4, {4095, 4095});
    QTest::newRow("a shape of 20 000 crossing edges") << fixtures::crossingEdgesMovie(20'000);
}

void TestBudgets::moviesWithinTheBoundsPlay()
{
    QFETCH(QByteArray, movie);
    const playback::LoadResult loaded = playback::Movie::load(movie);
    QVERIFY2(loaded.movie, loaded.failure ? qPrintable(playback::failureText(*loaded.failure)) : "");
}

QTEST_GUILESS_MAIN(TestBudgets)
#include "tst_budgets.moc"
