#include "playback/supporttable.h"
#include "swf/actionwriter.h"
#include "swf/moviewriter.h"
#include "tests/playback/moviefixtures.h"

#include <QtTest>

using namespace fixtures;

namespace {

playback::Classification classified(const QByteArray &bytes)
{
    const auto file = swf::parseMovie(bytes);
    if (!file) {
        qWarning() << "fixture not readable";
        return {};
    }
    return playback::classify(*file);
}

QByteArray movieWithTag(quint16 code, const QByteArray &body = {})
{
    return newMovie().tag(code, body).showFrame().movie();
}

QStringList tagNames(const std::vector<quint16> &codes)
{
    QStringList names;
    for (quint16 code : codes)
        names << swf::tagName(code);
    return names;
}

} // namespace

class tst_SupportTable : public QObject
{
    Q_OBJECT

private slots:
    void recorderMarkersAreSkipped();
    void reasons_data();
    void reasons();
    void aMovieThatIsNotPlayedNativelyIsNotLoaded();
    void everyActionTheEngineRunsIsAccepted();
};

void tst_SupportTable::recorderMarkersAreSkipped()
{
    swf::MovieWriter movie = newMovie();
    movie.defineShape(rectangle(1, Qt::red));
    for (quint16 marker : {700, 706, 750, 751, 996, 999})
        movie.tag(marker, QByteArray("\x01\x02\x03", 3));
    movie.placeObject(place(1, 1, {10, 10})).showFrame();

    QVERIFY(classified(movie.movie()).playsNatively());
    const auto loaded = load(movie.movie());
    QVERIFY(loaded);
    QCOMPARE(loaded->frameCount(), 1);
}

void tst_SupportTable::reasons_data()
{
    QTest::addColumn<QByteArray>("movie");
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QString>("problem");

    // Speex, and H.264 in a DefineVideoStream, are not played; any other sound and video is.
    QTest::newRow("Speex stream sound") << movieWithTag(quint16(swf::TagCode::SoundStreamHead2),
                                                        QByteArray("\x02\xb2\x40\x01", 4))
                                        << QStringList{} << QStringList{} << QStringLiteral("sound format 11");
    QTest::newRow("Speex event sound") << movieWithTag(quint16(swf::TagCode::DefineSound),
                                                       QByteArray("\x01\x00\xb2\x04\x00\x00\x00\x00\x00\x00\x00", 11))
                                       << QStringList{} << QStringList{} << QStringLiteral("sound format 11");
    QTest::newRow("H.264 video") << movieWithTag(quint16(swf::TagCode::DefineVideoStream),
                                                 QByteArray("\x01\x00\x01\x00\x10\x00\x10\x00\x00\x07", 10))
                                 << QStringList{} << QStringList{} << QStringLiteral("video codec 7");
    swf::MovieWriter script = newMovie();
    script.doAction(swf::ActionWriter().pushString(QStringLiteral("hola")).simple(0x70).stop().end().data());
    script.showFrame();
    QTest::newRow("an action the machine does not know")
        << script.movie() << QStringList{} << QStringList{"0x70"} << QString();

    // The recorders' player shells: hundreds of kilobytes of actions on a component framework.
    swf::ActionWriter large;
    for (int i = 0; i < 70000; ++i)
        large.simple(0x17);
    swf::MovieWriter shell = newMovie();
    shell.doAction(large.end().data()).showFrame();
    QTest::newRow("a large program") << shell.movie() << QStringList{} << QStringList{}
                                     << QStringLiteral("a large ActionScript program");

    swf::MovieWriter inSprite = newMovie();
    swf::MovieWriter spriteTimeline;
    spriteTimeline.tag(swf::TagCode::StartSound2, QByteArray("Tono\0\0", 6)).showFrame();
    inSprite.defineSprite(5, 1, spriteTimeline).showFrame();
    QTest::newRow("a sprite's own tags count too")
        << inSprite.movie() << QStringList{"StartSound2"} << QStringList{} << QString();

    swf::MovieWriter blended = newMovie();
    blended.defineShape(rectangle(1, Qt::red));
    swf::PlaceObject multiply = place(1, 1);
    multiply.version = 3;
    multiply.blendMode = swf::BlendMode::Multiply;
    blended.placeObject(multiply).showFrame();
    QTest::newRow("blend modes") << blended.movie() << QStringList{} << QStringList{}
                                 << QStringLiteral("filters or blend modes");

    QTest::newRow("a damaged record") << movieWithTag(quint16(swf::TagCode::PlaceObject2), QByteArray(1, '\x02'))
                                      << QStringList{} << QStringList{} << QStringLiteral("damaged PlaceObject2");
}

void tst_SupportTable::reasons()
{
    QFETCH(QByteArray, movie);
    QFETCH(QStringList, tags);
    QFETCH(QStringList, actions);
    QFETCH(QString, problem);

    const playback::Classification result = classified(movie);
    QVERIFY(!result.playsNatively());
    QCOMPARE(tagNames(result.unsupportedTags), tags);
    QCOMPARE(result.unsupportedActions, actions);
    if (problem.isEmpty())
        QVERIFY(result.problems.isEmpty());
    else
        QVERIFY2(result.problems.join(u'\n').contains(problem), qPrintable(result.problems.join(u'\n')));
}

void tst_SupportTable::aMovieThatIsNotPlayedNativelyIsNotLoaded()
{
    const playback::LoadResult loaded =
        playback::Movie::load(movieWithTag(quint16(swf::TagCode::SoundStreamHead2), QByteArray("\x02\xb2\x40\x01", 4)));
    QVERIFY(!loaded.movie);
    QVERIFY(loaded.failure);
    QCOMPARE(loaded.failure->kind, playback::EngineFailure::Kind::Unsupported);
    QVERIFY2(loaded.failure->detail.contains(u"sound format 11"), qPrintable(loaded.failure->detail));
}

void tst_SupportTable::everyActionTheEngineRunsIsAccepted()
{
    swf::ActionWriter script;
    script.stop().play().nextFrame().prevFrame().gotoFrame(0).gotoLabel(QStringLiteral("x")).end();
    swf::MovieWriter movie = newMovie();
    movie.doAction(script.data()).showFrame();
    QVERIFY(classified(movie.movie()).playsNatively());
    for (const playback::ActionSupport &row : playback::actionSupport())
        QVERIFY(!swf::actionName(quint8(row.code)).empty());
}

QTEST_MAIN(tst_SupportTable)
#include "tst_supporttable.moc"
