#include "tests/playback/moviefixtures.h"

#include "playback/classification.h"
#include "playback/enginefailure.h"
#include "swf/result.h"
#include "swf/tagcode.h"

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
};

void tst_EngineFailure::eachFailureHasItsLine_data()
{
    QTest::addColumn<playback::EngineFailure>("failure");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("anotherEngine");

    playback::Classification refused;
    refused.unsupportedTags = {quint16(swf::TagCode::DefineSound)};
    refused.problems = {QStringLiteral("sound format 11")};
    using playback::EngineFailure;
    // clang-format off
    QTest::newRow("a file that cannot be read") << EngineFailure::unreadable(QStringLiteral("not a regular file"))
        << "not a readable movie: not a regular file" << true;
    QTest::newRow("bytes that are not a movie")
        << EngineFailure::unreadable(swf::Error{swf::ErrorCode::NotSwf, QStringLiteral("signature 787878"), 0})
        << "not a readable movie: not a SWF movie signature 787878" << true;
    QTest::newRow("refused by the support table") << EngineFailure::unsupported(refused)
        << "not played natively: unsupported tag DefineSound (14); sound format 11" << true;
    QTest::newRow("a record that cannot be loaded")
        << EngineFailure::damaged(QStringLiteral("DefineBitsLossless at offset 21: damaged record"))
        << "DefineBitsLossless at offset 21: damaged record" << true;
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
    QTest::newRow("sprites nested past the limit") << EngineFailure::tooDeep(256, 1)
        << "clips nested too deep: more than 256 levels (frame 1)" << true;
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

    swf::MovieWriter speex = fixtures::newMovie();
    speex.tag(swf::TagCode::SoundStreamHead2, QByteArray("\x02\xb2\x40\x01", 4)).showFrame();
    // clang-format off
    QTest::newRow("no movie at all") << QByteArray(300, 'x') << Kind::Unreadable
        << "not a readable movie: not a SWF movie signature 787878";
    QTest::newRow("a sound only Ruffle plays") << speex.movie() << Kind::Unsupported
        << "not played natively: sound format 11";
    // clang-format on
}

void tst_EngineFailure::aMovieNotPlayedNativelySaysWhy()
{
    QFETCH(QByteArray, movie);
    QFETCH(Kind, kind);
    QFETCH(QString, line);
    const playback::LoadResult loaded = playback::Movie::load(movie);
    QVERIFY(!loaded.movie);
    QVERIFY(loaded.failure);
    QCOMPARE(loaded.failure->kind, kind);
    QCOMPARE(loaded.failure->frame, 0);
    QCOMPARE(playback::failureText(*loaded.failure), line);
}

QTEST_MAIN(tst_EngineFailure)
#include "tst_enginefailure.moc"
