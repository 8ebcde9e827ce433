/*
 * Tests playback::FolderLoader in two ways: directly, by queuing loads and calling deliver(), and
 * through Player, by writing small movies into a temporary course folder and comparing what their
 * scripts trace. initTestCase() must build that folder first, since the later tests load from it
 * or write their movies into it. In the player tests frame 1 asks for the loads, and one advance()
 * brings the answers. Network addresses leave this path early: one joined together while playing
 * makes the player fail with NetworkLoad, and one written as a constant is refused before there is
 * a player at all.
 */
#include "playback/folderloader.h"
#include "playback/moviefile.h"
#include "playback/player.h"
#include "swf/moviewriter.h"
#include "tests/playback/moviefixtures.h"
#include "tests/support/actionassembler.h"
#include "tests/support/ffmpegfixture.h"
#include "tests/support/loadaddresses.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using loadaddresses::Outcome;

// Lets Outcome travel inside a QVariant, which addColumn<Outcome>() and QFETCH rely on. The macro
// specializes a Qt template, so it has to stand at global scope, outside the unnamed namespace
// below.
Q_DECLARE_METATYPE(Outcome)

namespace {

// A movie of one frame per script, written into the course folder.
QString writeMovie(const QString &folder, const QString &name, const QStringList &frames)
{
    // The stage is in twips, 20 to a pixel: 1600 by 1200 is 80 by 60 pixels.
    swf::MovieWriter movie(7, swf::Rect{0, 1600, 0, 1200});
    for (const QString &frame : frames) {
        // The zero byte is the end action that closes the list. An empty script therefore still
        // gives a valid DoAction holding nothing but its end.
        movie.doAction(assembleActions(frame, 7) + QByteArray(1, '\0'));
        movie.showFrame();
    }
    const QString path = folder + u'/' + name;
    QFile file(path);
    // A failure gives an empty path, which shows up later as a movie that does not load. On
    // success the QFile is closed by its destructor on return, so the bytes are on disk before the
    // caller opens the path.
    if (!file.open(QIODevice::WriteOnly) || file.write(movie.movie()) < 0)
        return {};
    return path;
}

// lv = new LoadVars(), with `handler` as its `event`, loading `address`.
QString loadVarsScript(const QString &name, const QString &event, const QString &handler, const QString &address)
{
    // All four texts go into one arg() call, which replaces the markers in a single pass: a
    // percent sign inside `handler` is not taken for another marker. The stack wants arguments
    // first, then their count, then the object and the method name, hence "address, 1, object,
    // load".
    return QString::fromUtf8(R"(
        push "%1", 0, "LoadVars"; newobject; setvariable
        push "%1"; getvariable; push "%2"; %3; setmember
        push "%4", 1, "%1"; getvariable; push "load"; callmethod; pop
    )")
        .arg(name, event, handler, address);
}

} // namespace

// Loads from the movie's folder by the address rule both engines share, natively.
class tst_FolderLoader final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void addressIsReadOrRefused_data();
    void addressIsReadOrRefused();
    void loadArrivesAfterTheFrame();
    void floodOfLoadsFailsPastTheLimit();
    void movieShowsWhatItLoaded();
    void networkLoadHandsTheMovieOver();
    void constantNetworkAddressIsRefusedAtLoad_data();
    void constantNetworkAddressIsRefusedAtLoad();
    void byteCountsOutliveDelete();
    void hostCommandIsNoLoad();
    void soundLoadsFromTheFolder();

private:
    // Owns the folder on disk: its destructor removes the course folder and the movies the tests
    // wrote there.
    QTemporaryDir m_root;
    // Path of the course folder under m_root. It is empty until initTestCase() has run.
    QString m_course;
};

void tst_FolderLoader::initTestCase()
{
    // Qt Test runs no other test function when initTestCase() fails, so the rest may count on a
    // valid folder.
    QVERIFY(m_root.isValid());
    m_course = loadaddresses::makeCourseFolder(m_root.path());
    QVERIFY(!m_course.isEmpty());
}

void tst_FolderLoader::addressIsReadOrRefused_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<Outcome>("outcome");
    // The rows come from the shared table of addresses, so a row added there is tested here
    // without a change to this file.
    for (const loadaddresses::Row &row : loadaddresses::rows())
        QTest::newRow(row.name) << QString::fromUtf8(row.address) << row.outcome;
}

void tst_FolderLoader::addressIsReadOrRefused()
{
    QFETCH(QString, address);
    QFETCH(Outcome, outcome);
    playback::FolderLoader loader(m_course);
    // Being optional, it tells a callback that did not run from one that ran and reported a failed
    // load.
    std::optional<playback::FolderLoader::Loaded> arrived;
    const bool queued =
        loader.load(address, [&arrived](const playback::FolderLoader::Loaded &loaded) { arrived = loaded; });
    // A network address is the one case load() turns down at once. A refused or missing file is
    // queued like a good one and fails on delivery.
    QCOMPARE(queued, outcome != Outcome::Network);
    // The callback must not run inside load(): the script that asked is still running then.
    QVERIFY(!arrived);
    loader.deliver();
    QCOMPARE(arrived.has_value(), queued);
    if (!arrived)
        return;
    QCOMPARE(arrived->ok, outcome == Outcome::Read);
    // A load that failed hands over no bytes, so nothing of a file outside the rule leaks through
    // with ok set to false.
    QCOMPARE(arrived->bytes, outcome == Outcome::Read ? loadaddresses::contentOf(address) : QByteArray());
}

void tst_FolderLoader::loadArrivesAfterTheFrame()
{
    // Each load asked for from a callback waits for the next delivery.
    playback::FolderLoader loader(m_course);
    // The first deliver() runs "first" and "second" in the order asked. "chained" is queued while
    // that delivery is under way and must stay out of it, or a callback that asks again each time
    // would keep one frame busy without end.
    QStringList order;
    loader.load(QStringLiteral("datos.txt"), [&](const playback::FolderLoader::Loaded &) {
        order << QStringLiteral("first");
        loader.load(QStringLiteral("datos.txt"),
                    [&](const playback::FolderLoader::Loaded &) { order << QStringLiteral("chained"); });
    });
    loader.load(QStringLiteral("no-existe.txt"),
                [&](const playback::FolderLoader::Loaded &) { order << QStringLiteral("second"); });
    loader.deliver();
    QCOMPARE(order, QStringList({QStringLiteral("first"), QStringLiteral("second")}));
    loader.deliver();
    QCOMPARE(order.last(), QStringLiteral("chained"));
}

void tst_FolderLoader::floodOfLoadsFailsPastTheLimit()
{
    playback::FolderLoader loader(m_course);
    int read = 0;
    int failed = 0;
    // Ten loads more than may wait at once. The surplus is not dropped in silence: those callbacks
    // run too, with ok false, so read plus failed equals the number asked for.
    for (int i = 0; i < playback::FolderLoader::maxPendingLoads + 10; ++i)
        loader.load(QStringLiteral("datos.txt"),
                    [&](const playback::FolderLoader::Loaded &loaded) { ++(loaded.ok ? read : failed); });
    loader.deliver();
    QCOMPARE(read, playback::FolderLoader::maxPendingLoads);
    QCOMPARE(failed, 10);
    // The next frame reads again.
    loader.load(QStringLiteral("datos.txt"), [&](const playback::FolderLoader::Loaded &loaded) { read += loaded.ok; });
    // Delivery empties the queue, so the limit counts waiting loads and not loads over the
    // loader's life.
    loader.deliver();
    QCOMPARE(read, playback::FolderLoader::maxPendingLoads + 1);
}

void tst_FolderLoader::movieShowsWhatItLoaded()
{
    // onData receives the text of the file as it is, before it is split into variables.
    const QString text =
        loadVarsScript(QStringLiteral("texto"), QStringLiteral("onData"), QString::fromUtf8(R"(function (src) {
        push "texto: "; push "src"; getvariable; add2; trace })"),
                       QStringLiteral("datos.txt"));
    // onLoad runs after the variables are set on the object, so the handler can already read
    // `parte` from `this`. The 1 in the expected "variables: true 1" is that value.
    const QString variables =
        loadVarsScript(QStringLiteral("parte"), QStringLiteral("onLoad"), QString::fromUtf8(R"(function (ok) {
        push "variables: "; push "ok"; getvariable; add2; push " "; add2; push "this"; getvariable; push "parte"; getmember; add2; trace })"),
                       QStringLiteral("leccion/parte.txt"));
    // The address climbs out of the course folder. The script is not stopped for it: its onLoad is
    // called with false.
    const QString outside =
        loadVarsScript(QStringLiteral("fuera"), QStringLiteral("onLoad"), QString::fromUtf8(R"(function (ok) {
        push "fuera: "; push "ok"; getvariable; add2; trace })"),
                       QStringLiteral("../secreto.txt"));
    // Loads into a clip instead of a LoadVars object: `nombre` becomes a variable of _root, whose
    // onData runs once it is there.
    const QString intoRoot = QString::fromUtf8(R"(
        push "_root"; getvariable; push "onData"; function () {
            push "raíz: "; push "_root"; getvariable; push "nombre"; getmember; add2; trace }; setmember
        push "datos.txt", "_root"; geturl2 192
    )");
    // `outside` is joined last although it is declared before `intoRoot`, and the expected lines
    // follow this order of asking. The empty second frame gives advance() a frame to go to.
    const QString path =
        writeMovie(m_course, QStringLiteral("cargas.swf"), {text + variables + intoRoot + outside, ""});
    const playback::LoadResult loaded = playback::loadMovieFile(path);
    // `failure` is optional, so its text is looked up just when there is one to describe.
    QVERIFY2(loaded.movie, loaded.failure ? qPrintable(playback::failureText(*loaded.failure)) : "");
    playback::Player player(loaded.movie);
    QStringList traced;
    player.setTraceHandler([&traced](const QString &line) { traced << line; });
    // Frame 1 has already run once while the player was made, before the trace handler was set.
    // restart() plays it again with the handler in place, and the exact list below shows that the
    // loads of that first run do not answer as well.
    player.restart();
    player.advance();
    QCOMPARE(traced, QStringList({QStringLiteral("texto: nombre=Ana&nivel=2"), QStringLiteral("variables: true 1"),
                                  QStringLiteral("raíz: Ana"), QStringLiteral("fuera: false")}));
    QVERIFY(!player.failure());
}

void tst_FolderLoader::networkLoadHandsTheMovieOver()
{
    const QString address = QStringLiteral("https://example.com/datos.txt");
    // The address is joined from two strings by add2, so no constant in the file holds it whole
    // and the movie loads. The same address as one constant would be refused by loadMovieFile(),
    // as the next test shows.
    const QString script = QString::fromUtf8(
        R"(push "https://"; push "example.com/datos.txt"; add2; push 1; push 0, "LoadVars"; newobject; push "load"; callmethod; pop)");
    const QString path = writeMovie(m_course, QStringLiteral("red.swf"), {script, ""});
    const playback::LoadResult loaded = playback::loadMovieFile(path);
    QVERIFY(loaded.movie);
    playback::Player player(loaded.movie);
    // No advance() is needed: the failure is already there once the constructor has played frame
    // 1.
    const std::optional<playback::EngineFailure> failure = player.failure();
    QVERIFY(failure);
    QCOMPARE(failure->kind, playback::EngineFailure::Kind::NetworkLoad);
    QCOMPARE(failure->detail, address);
    // The kind of failure tells the caller to try a different engine instead of giving up on the
    // movie.
    QVERIFY(failure->wantsAnotherEngine());
}

void tst_FolderLoader::constantNetworkAddressIsRefusedAtLoad_data()
{
    QTest::addColumn<QString>("script");
    // Three action forms carry an address as a constant: variables into a target, a movie into a
    // clip and a movie into a level. Each must be recognized without playing.
    QTest::newRow("variables") << R"(push "http://example.com/v.txt", "_root"; geturl2 192)";
    QTest::newRow("a movie into a clip") << R"(push "https://example.com/l.swf", "_root"; getvariable; geturl2 64)";
    QTest::newRow("a movie into a level") << R"(geturl "http://example.com/l.swf", "_level1")";
}

void tst_FolderLoader::constantNetworkAddressIsRefusedAtLoad()
{
    QFETCH(QString, script);
    const QString path = writeMovie(m_course, QStringLiteral("constante.swf"), {script});
    const playback::LoadResult loaded = playback::loadMovieFile(path);
    QVERIFY(!loaded.movie);
    // The reason is looked for among the classification's problems, so the movie is refused for
    // its network address and not for some other defect.
    QVERIFY(loaded.classification.problems.contains(QStringLiteral("loads from the network")));
}

void tst_FolderLoader::byteCountsOutliveDelete()
{
    // onData deletes the property `_bytesLoaded` and then asks getBytesLoaded(). The answer must
    // still be the size of the file, so the count cannot live in that property alone.
    const QString script = QString::fromUtf8(R"(
        push "x", 0, "XML"; newobject; setvariable
        push "x"; getvariable; push "onData"; function (src) {
            push "x"; getvariable; push "_bytesLoaded"; delete; pop
            push "cargados: "; push 0, "x"; getvariable; push "getBytesLoaded"; callmethod; add2; trace }; setmember
        push "datos.txt", 1, "x"; getvariable; push "load"; callmethod; pop
    )");
    const QString path = writeMovie(m_course, QStringLiteral("bytes.swf"), {script, ""});
    const playback::LoadResult loaded = playback::loadMovieFile(path);
    QVERIFY(loaded.movie);
    playback::Player player(loaded.movie);
    QStringList traced;
    player.setTraceHandler([&traced](const QString &line) { traced << line; });
    player.restart();
    player.advance();
    // The expected number is taken from the fixture's own content, so changing datos.txt does not
    // break the test.
    QCOMPARE(traced, QStringList{QStringLiteral("cargados: %1").arg(loadaddresses::contentOf("datos.txt").size())});
}

// Flash sends "FSCommand:" to the program playing the movie whatever the target: one built while
// playing into a level neither loads the level nor hands the movie over.
void tst_FolderLoader::hostCommandIsNoLoad()
{
    // Both the level name and the command are joined by add2, so neither is known when the movie
    // is loaded. "hecho" shows that the script goes on past the command.
    const QString script = QString::fromUtf8(R"(
        push "t", "_lev"; push "el1"; add2; setvariable
        push "FSCommand:"; push "quit"; add2; push "t"; getvariable; geturl2 0
        push "hecho"; trace
    )");
    // Runs one frame later, when a load into the level would have had its chance to arrive:
    // _level1 must still be undefined.
    const QString later = QString::fromUtf8(R"(push "nivel "; push "_level1"; getvariable; add2; trace)");
    const QString path = writeMovie(m_course, QStringLiteral("orden.swf"), {script, later});
    const playback::LoadResult loaded = playback::loadMovieFile(path);
    QVERIFY(loaded.movie);
    playback::Player player(loaded.movie);
    QStringList traced;
    player.setTraceHandler([&traced](const QString &line) { traced << line; });
    player.restart();
    player.advance();
    QCOMPARE(traced, (QStringList{QStringLiteral("hecho"), QStringLiteral("nivel undefined")}));
    QVERIFY(!player.failure());
}

// Sound.loadSound: an MP3 file behind its ID3 tag is decoded and plays, its end reported on the
// movie's clock; what is refused or no MP3 fails its onLoad.
void tst_FolderLoader::soundLoadsFromTheFolder()
{
    testsupport::FfmpegFixture ffmpeg;
    if (!ffmpeg.available())
        QSKIP("ffmpeg is not installed");
    // One second of a 440 Hz sine. The title makes ffmpeg write a tag ahead of the sound, which
    // the decoder has to step over; the check after this makes sure the tag is there.
    const QByteArray tone =
        ffmpeg.make(QStringLiteral("tono.mp3"), {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=22050:duration=1",
                                                 "-c:a", "libmp3lame", "-metadata", "title=Tono", "-f", "mp3"});
    QVERIFY2(tone.startsWith("ID3"), qPrintable(ffmpeg.lastError()));
    QFile file(m_course + QStringLiteral("/tono.mp3"));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(tone) == tone.size());
    // Closed by hand because `file` lives to the end of the test, and unwritten bytes would be
    // missing when the player reads the file.
    file.close();
    QString script;
    // One good sound, one address outside the folder and one file that exists but is no MP3.
    const char *addresses[] = {"tono.mp3", "../secreto.txt", "datos.txt"};
    // The first arg() fills the lowest marker, %1, with the address and the second fills %2 with
    // the index, giving the objects s0, s1 and s2. Swapping the two calls would swap the values.
    for (int i = 0; i < 3; ++i)
        script += QString::fromUtf8(R"(
            push "s%2", 0, "Sound"; newobject; setvariable
            push "s%2"; getvariable; push "onLoad"; function (ok) {
                push "%1 "; push "ok"; getvariable; add2; trace
                push "this"; getvariable; push "largo"; push 0, "this"; getvariable; push "getDuration"; callmethod
                setmember
                push 0, "this"; getvariable; push "start"; callmethod; pop }; setmember
            push "s%2"; getvariable; push "onSoundComplete"; function () { push "completo"; trace }; setmember
            push "%1", 1, "s%2"; getvariable; push "loadSound"; callmethod; pop
        )")
                      .arg(QLatin1String(addresses[i]))
                      .arg(i);
    // Traces the duration that s0's onLoad stored in `largo`. It is the fourth line, so the loads
    // must be delivered before frame 2's script runs.
    const QString later =
        QString::fromUtf8(R"(push "largo "; push "s0"; getvariable; push "largo"; getmember; add2; trace; stop)");
    const QString path = writeMovie(m_course, QStringLiteral("sonido.swf"), {script, later});
    const playback::LoadResult loaded = playback::loadMovieFile(path);
    QVERIFY2(loaded.movie, qPrintable(loaded.classification.reasons().join(QStringLiteral("; "))));
    playback::Player player(loaded.movie);
    QStringList traced;
    player.setTraceHandler([&traced](const QString &line) { traced << line; });
    player.restart();
    player.advance();
    QCOMPARE(traced.mid(0, 3), (QStringList{"tono.mp3 true", "../secreto.txt false", "datos.txt false"}));
    const QString duration = traced.value(3);
    QVERIFY2(duration.startsWith(QStringLiteral("largo ")), qPrintable(duration));
    // "largo " is six characters long. Text that is no whole number becomes 0 and fails the range
    // below, which allows up to 200 ms over the second for the padding MP3 encoding adds.
    const int milliseconds = duration.mid(6).toInt();
    QVERIFY2(milliseconds >= 1000 && milliseconds < 1200, qPrintable(duration));
    // One second of sound at 15 frames a second.
    for (int frame = 0; frame < 20; ++frame)
        player.advance();
    // Twenty frames at 15 a second are about 1.33 s, longer than the 1.2 s allowed above. The two
    // failed sounds call start() as well, yet must report no end, so there is a single line.
    QCOMPARE(traced.mid(4), QStringList{"completo"});
    QVERIFY(!player.failure());
}

// Runs without a GUI application: nothing in this test paints.
QTEST_GUILESS_MAIN(tst_FolderLoader)
#include "tst_folderloader.moc"
