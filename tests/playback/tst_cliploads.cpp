/*
 * Writes small movies into a temporary folder, then plays a main movie beside them whose script
 * loads one into a clip or a level. The children are written once, before the tests; each test
 * builds its main movie from script text and passes it to a shared helper, which saves it, loads
 * it from disk and plays some frames. What comes back is the list of traced lines and, if wanted,
 * the player, whose failure and picture are then checked. Colours tell the movies apart: the main
 * one's square is blue, a loaded one's red, and the clip stands 40 pixels to the right so that
 * both can be seen.
 */
#include "playback/moviefile.h"
#include "playback/player.h"
#include "swf/moviewriter.h"
#include "tests/playback/moviefixtures.h"
#include "tests/playback/soundfixtures.h"
#include "tests/support/actionassembler.h"
#include "tests/support/loadaddresses.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace fixtures;
using loadaddresses::Outcome;

// Lets Outcome be a column of a test table and be fetched again. It has to stand outside any
// namespace.
Q_DECLARE_METATYPE(Outcome)

namespace {

// True only if the full length was written. The file closes when the function returns, so the
// bytes are there for a load that follows.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The zero byte is the end marker that closes a list of actions in a SWF file.
QByteArray script(const QString &source) { return assembleActions(source, 8) + QByteArray(1, '\0'); }

// A red square at the child's origin, under character id 1 as the main movie's blue one is, and a
// frame script that says where it plays and what the address gave it.
QByteArray childMovie()
{
    swf::MovieWriter movie = newMovie();
    movie.defineShape(rectangle(1, Qt::red));
    movie.placeObject(place(1, 1));
    // Traces for example "hijo en holder nombre=Ana". Without a query in the address the variable
    // does not exist, and the line ends in "undefined".
    movie.doAction(script(R"(push "hijo en "; push "this"; getvariable; push "_name"; getmember; add2
        push " nombre="; add2; push "nombre"; getvariable; add2; trace)"));
    movie.showFrame();
    // Stopping on a second frame keeps the timeline from running back to the first and tracing its
    // line again.
    movie.doAction(script(QStringLiteral("stop")));
    movie.showFrame();
    return movie.movie();
}

// loader.<event> = function (t, a) { trace("<event> " + t._name [+ " " + a]) }
QString listenerScript(const QString &loader)
{
    QString source;
    for (const char *event : {"onLoadStart", "onLoadProgress", "onLoadComplete", "onLoadInit", "onLoadError"}) {
        // Just the error handler traces its second argument, as in "onLoadError holder
        // URLNotFound". For the others the line ends with the clip's name, so the expected lists
        // stay free of details such as byte counts.
        const bool detail = QLatin1String(event) == QLatin1String("onLoadError");
        // The three texts go in with one call of arg, so none of them is searched for further
        // place markers. %2 is used twice: as the member's name and as the traced word.
        source += QStringLiteral(R"(push "%1"; getvariable; push "%2"; function (t, a) {
            push "%2 "; push "t"; getvariable; push "_name"; getmember; add2 %3; trace }; setmember
        )")
                      .arg(loader, QLatin1String(event),
                           detail ? QStringLiteral(R"(; push " "; add2; push "a"; getvariable; add2)") : QString());
    }
    return source;
}

// A blue square at the stage's top left; an empty clip "holder" 40 pixels to the right, into which
// `loading` loads.
QByteArray mainMovie(const QString &loading, const QString &secondFrame = {})
{
    swf::MovieWriter movie = newMovie();
    movie.defineShape(rectangle(1, Qt::blue));
    movie.placeObject(place(1, 1));
    // Arguments are pushed last first, then their count, the object and the method: this is
    // createEmptyMovieClip("holder", 5). Likewise "l" waits on the stack under the new loader
    // until setvariable takes both. The handlers are set on the loader before the loading script
    // runs, so no event can come before them.
    movie.doAction(script(QStringLiteral(R"(
        push 5, "holder", 2, "_root"; getvariable; push "createEmptyMovieClip"; callmethod; pop
        push "holder"; getvariable; push "_x", 40; setmember
        push "l", 0, "MovieClipLoader"; newobject; setvariable
    )") + listenerScript(QStringLiteral("l")) +
                          loading));
    movie.showFrame();
    // The second script shares its frame with the stop that follows, so it runs once, a frame
    // after the load was asked for. Without the stop the movie would return to frame 1 and load
    // again.
    if (!secondFrame.isEmpty())
        movie.doAction(script(secondFrame));
    movie.doAction(script(QStringLiteral("stop")));
    movie.showFrame();
    return movie.movie();
}

// The script for l.loadClip(address, holder). The address is put in by the only call of arg its
// text goes through, so percent escapes in it reach the movie unchanged.
QString loadClip(const QString &address)
{
    return QStringLiteral(
               R"(push "holder"; getvariable; push "%1", 2, "l"; getvariable; push "loadClip"; callmethod; pop)")
        .arg(address);
}

} // namespace

// loadMovie and MovieClipLoader: a movie beside the main one plays in a clip, natively, and nothing
// outside the folder is read.
class tst_ClipLoads final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void addressLoadsOrFails_data();
    void addressLoadsOrFails();
    void movieShowsInTheClip_data();
    void movieShowsInTheClip();
    void unloadLeavesTheClipEmpty();
    void levelShowsOverTheMainMovie();
    void lockedRootIsTheClip();
    void movieUnloadsItselfWhilePlaying_data();
    void movieUnloadsItselfWhilePlaying();
    void buttonOfTheLoadedMovieActs();
    void movieWithSoundGoesToAnotherEngine();

private:
    QStringList play(const QByteArray &movie, int frames, std::unique_ptr<playback::Player> *kept = nullptr);

    // Removes the folder and the movies in it when the test object goes, so it has to live as long
    // as the tests do.
    QTemporaryDir m_root;
    // The folder in which the children and the main movie lie side by side, so that a bare name
    // such as "hijo.swf" finds its file.
    QString m_course;
};

// Runs once before the tests. A file that cannot be written fails here, and the tests that would
// need it are not run.
void tst_ClipLoads::initTestCase()
{
    QVERIFY(m_root.isValid());
    m_course = loadaddresses::makeCourseFolder(m_root.path());
    QVERIFY(!m_course.isEmpty());
    QVERIFY(writeFile(m_course + QStringLiteral("/hijo.swf"), childMovie()));
    QVERIFY(writeFile(m_course + QStringLiteral("/boton.swf"), buttonMovie()));
    swf::MovieWriter sounding = newMovie();
    // 441 samples at 44100 Hz are 10 ms of tone. The sound is defined but never started: holding
    // one is what the test is about.
    defineSound(sounding, 1, toneSamples(0, 441, 440));
    sounding.showFrame();
    QVERIFY(writeFile(m_course + QStringLiteral("/sonido.swf"), sounding.movie()));
    swf::MovieWriter locking = newMovie();
    // Traces _root before and after the lock within one script, so the change has to show at once
    // and not on the next frame.
    locking.doAction(script(R"(push "raíz "; push "_root"; getvariable; add2; trace
        push "this"; getvariable; push "_lockroot", true; setmember
        push "raíz "; push "_root"; getvariable; add2; trace
        stop)"));
    locking.showFrame();
    QVERIFY(writeFile(m_course + QStringLiteral("/propia.swf"), locking.movie()));
    swf::MovieWriter leaving = newMovie();
    leaving.defineShape(rectangle(1, Qt::red));
    leaving.placeObject(place(1, 1));
    // "sigue" comes after the unloading in the same script; it is traced only if the rest of the
    // script still runs.
    leaving.doAction(script(R"(push "se va"; trace
        push 0, "this"; getvariable; push "unloadMovie"; callmethod; pop
        push "sigue"; trace)"));
    leaving.showFrame();
    // Two frames and no stop: if the movie went on playing after its unloading, it would come
    // round to frame 1 and trace "se va" again.
    leaving.showFrame();
    QVERIFY(writeFile(m_course + QStringLiteral("/sevaa.swf"), leaving.movie()));
}

// Plays `frames` frames, counting the one restart shows: 3 means a restart and two advances. If
// the movie is not written or not taken, the single line returned says why, so a comparison of
// traces shows the reason, and `kept` is left as it was.
QStringList tst_ClipLoads::play(const QByteArray &movie, int frames, std::unique_ptr<playback::Player> *kept)
{
    // The same file is overwritten by each call, so a main movie lasts on disk until the next one
    // is played.
    const QString path = m_course + QStringLiteral("/principal.swf");
    if (!writeFile(path, movie))
        return {QStringLiteral("not written")};
    const playback::LoadResult loaded = playback::loadMovieFile(path);
    if (!loaded.movie)
        return {QStringLiteral("not native: ") + loaded.classification.reasons().join(QStringLiteral("; "))};
    auto player = std::make_unique<playback::Player>(loaded.movie);
    QStringList traced;
    // Set before the restart, so that the traces of the first frame are caught too.
    player->setTraceHandler([&traced](const QString &line) { traced << line; });
    player->restart();
    for (int i = 1; i < frames; ++i)
        player->advance();
    // The handler holds a reference to the local list. It has to be taken off before the player is
    // handed on, since the player may outlive this function.
    player->setTraceHandler({});
    if (kept)
        *kept = std::move(player);
    return traced;
}

// Every address a movie may load from, through MovieClipLoader: what is read but is no movie fails
// as a damaged load, what may not be read as a missing file.
void tst_ClipLoads::addressLoadsOrFails_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<Outcome>("outcome");
    for (const loadaddresses::Row &row : loadaddresses::rows())
        QTest::newRow(row.name) << QString::fromUtf8(row.address) << row.outcome;
}

void tst_ClipLoads::addressLoadsOrFails()
{
    QFETCH(QString, address);
    QFETCH(Outcome, outcome);
    std::unique_ptr<playback::Player> player;
    const QStringList traced = play(mainMovie(loadClip(address)), 3, &player);
    // An address on the network gives no event to compare: the player itself fails, so that
    // another engine can take the movie.
    if (outcome == Outcome::Network) {
        QVERIFY(player->failure());
        QCOMPARE(player->failure()->kind, playback::EngineFailure::Kind::NetworkLoad);
        return;
    }
    const QString error =
        outcome == Outcome::Read ? QStringLiteral("LoadNeverCompleted") : QStringLiteral("URLNotFound");
    // The list is compared whole: a failed load gives the one error event, with no onLoadStart or
    // onLoadInit beside it.
    QCOMPARE(traced, QStringList{QStringLiteral("onLoadError holder ") + error});
    QVERIFY(!player->failure());
}

void tst_ClipLoads::movieShowsInTheClip_data()
{
    QTest::addColumn<QString>("loading");
    QTest::addColumn<QStringList>("events");

    // The order matters: the child's own line stands between onLoadComplete and onLoadInit, so its
    // first frame has run by the time onLoadInit tells the main movie it is ready.
    QTest::newRow("MovieClipLoader") << loadClip(QStringLiteral("hijo.swf?nombre=Ana"))
                                     << QStringList{"onLoadStart holder", "onLoadProgress holder",
                                                    "onLoadComplete holder", "hijo en holder nombre=Ana",
                                                    "onLoadInit holder"};
    // There is no loader object in this load, so the handlers set on "l" stay silent and the
    // child's line is the only one.
    QTest::newRow("loadMovie") << QStringLiteral(R"(push "hijo.swf?nombre=Eva", "holder"; getvariable; geturl2 64)")
                               << QStringList{"hijo en holder nombre=Eva"};
    // The address has no query, so the variable the child reads is undefined.
    QTest::newRow("a clip's loadMovie")
        << QStringLiteral(R"(push "hijo.swf", 1, "holder"; getvariable; push "loadMovie"; callmethod; pop)")
        << QStringList{"hijo en holder nombre=undefined"};
}

// The child's character 1 is its own red square, not the main movie's blue one, and the child plays
// in the clip where the clip stands.
void tst_ClipLoads::movieShowsInTheClip()
{
    QFETCH(QString, loading);
    QFETCH(QStringList, events);
    std::unique_ptr<playback::Player> player;
    QCOMPARE(play(mainMovie(loading), 3, &player), events);
    QVERIFY(!player->failure());
    const QImage image = picture(*player);
    // The second point lies 40 pixels to the right of the first, as the clip does, so both look at
    // the same spot of their own movie's square.
    QCOMPARE(QColor(image.pixel(10, 10)), QColor(Qt::blue));
    QCOMPARE(QColor(image.pixel(50, 10)), QColor(Qt::red));
}

void tst_ClipLoads::unloadLeavesTheClipEmpty()
{
    // Runs on the second frame, with the child already in the clip. Loading an empty address
    // unloads it, and the frame count is read in the same script, so the clip has to be empty by
    // the very next action.
    const QString unload = QStringLiteral(R"(
        push "holder"; getvariable; push "onUnload"; function () { push "descargado"; trace }; setmember
        push "", "holder"; getvariable; geturl2 64
        push "cuadros "; push "holder"; getvariable; push "_totalframes"; getmember; add2; trace
    )");
    std::unique_ptr<playback::Player> player;
    const QStringList traced = play(mainMovie(loadClip(QStringLiteral("hijo.swf")), unload), 3, &player);
    // Just the last two lines are compared; the events of the load before them are the matter of
    // another test.
    QCOMPARE(traced.mid(traced.size() - 2), (QStringList{"descargado", "cuadros 0"}));
    QVERIFY(!player->failure());
    QCOMPARE(QColor(picture(*player).pixel(50, 10)), QColor(Qt::white));
}

void tst_ClipLoads::levelShowsOverTheMainMovie()
{
    // The target is a level's name and the number after geturl2 is 0, where a clip as target goes
    // with 64.
    const QString inLevel = QStringLiteral(R"(push "hijo.swf?nombre=Luz", "_level1"; geturl2 0)");
    const QString traceLevel = QStringLiteral(R"(push "nivel "; push "_level1"; getvariable; push "nombre"; getmember;
        add2; trace)");
    std::unique_ptr<playback::Player> player;
    // A level has no name of its own, so "hijo en " and " nombre=" meet and leave two spaces. The
    // second line shows that the query's variable can be read from outside, through _level1.
    QCOMPARE(play(mainMovie(inLevel, traceLevel), 3, &player), (QStringList{"hijo en  nombre=Luz", "nivel Luz"}));
    QVERIFY(!player->failure());
    // The level has its origin at the stage's, so its red square covers the blue one.
    QCOMPARE(QColor(picture(*player).pixel(10, 10)), QColor(Qt::red));

    const QString unload = QStringLiteral(R"(push "", "_level1"; geturl2 0
        push "después "; push "_level1"; getvariable; add2; trace)");
    const QStringList traced = play(mainMovie(inLevel, unload), 3, &player);
    // Once unloaded, the level is gone as an object too: its name gives undefined, not an empty
    // clip.
    QCOMPARE(traced.last(), QStringLiteral("después undefined"));
    QCOMPARE(QColor(picture(*player).pixel(10, 10)), QColor(Qt::blue));
}

void tst_ClipLoads::lockedRootIsTheClip()
{
    const QString loading = QStringLiteral(R"(push "propia.swf", "holder"; getvariable; geturl2 64)");
    // Both lines come from the child. Adding a clip to a string gives its path, which changes from
    // the main movie's to the holder's when the lock is set.
    QCOMPARE(play(mainMovie(loading), 2), (QStringList{"raíz _level0", "raíz _level0.holder"}));
}

void tst_ClipLoads::movieUnloadsItselfWhilePlaying_data()
{
    QTest::addColumn<QString>("loading");
    QTest::newRow("from a clip") << QStringLiteral(R"(push "sevaa.swf", "holder"; getvariable; geturl2 64)");
    QTest::newRow("from a level") << QStringLiteral(R"(push "sevaa.swf", "_level1"; geturl2 0)");
}

// The script goes on once the clip or level it runs in is gone, and nothing of it is drawn.
void tst_ClipLoads::movieUnloadsItselfWhilePlaying()
{
    QFETCH(QString, loading);
    std::unique_ptr<playback::Player> player;
    // Four frames are more than the child has, which leaves time for anything still playing to
    // trace again.
    QCOMPARE(play(mainMovie(loading), 4, &player), (QStringList{"se va", "sigue"}));
    QVERIFY(!player->failure());
    const QImage image = picture(*player);
    // Each point serves one row: a square left behind in the level would cover the first, one left
    // in the clip the second.
    QCOMPARE(QColor(image.pixel(10, 10)), QColor(Qt::blue));
    QCOMPARE(QColor(image.pixel(50, 10)), QColor(Qt::white));
}

// The loaded movie's button, over the main movie's square of the same character id, takes the click
// and moves the loaded movie on to its green frame.
void tst_ClipLoads::buttonOfTheLoadedMovieActs()
{
    std::unique_ptr<playback::Player> player;
    play(mainMovie(loadClip(QStringLiteral("boton.swf"))), 2, &player);
    QCOMPARE(QColor(picture(*player).pixel(50, 10)), QColor(Qt::red));
    // The mouse position is given in twips, 20 to a pixel: the point is (50, 10) on the stage,
    // inside the holder.
    player->mouseMove(QPointF(50 * 20, 10 * 20));
    player->mousePress();
    player->mouseRelease();
    player->advance();
    QVERIFY(!player->failure());
    QCOMPARE(QColor(picture(*player).pixel(50, 10)), QColor(0, 160, 0));
    QCOMPARE(QColor(picture(*player).pixel(10, 10)), QColor(Qt::blue));
}

// The mixer knows the main movie's sounds only: such a movie is another engine's, at the load.
void tst_ClipLoads::movieWithSoundGoesToAnotherEngine()
{
    std::unique_ptr<playback::Player> player;
    play(mainMovie(loadClip(QStringLiteral("sonido.swf"))), 3, &player);
    QVERIFY(player->failure());
    QCOMPARE(player->failure()->kind, playback::EngineFailure::Kind::LacksBuiltin);
    // The detail names loadMovie although the script called loadClip: both ways of loading are
    // reported under one name.
    QCOMPARE(player->failure()->detail, QStringLiteral("loadMovie"));
}

QTEST_MAIN(tst_ClipLoads)
#include "tst_cliploads.moc"
