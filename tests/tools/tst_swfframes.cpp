/*
 * Runs the swfframes program on small movies built in memory and checks its exit codes, messages,
 * frame images and trace output. The helpers turn a movie into bytes, write() stores them in the
 * one temporary folder the tests share, and runTool() runs the program on them without a display.
 * initTestCase() has to come first, since it writes the movies that several tests name. The
 * expected images come from playback::Player in this process, so the tool is held to what the
 * player draws and not to stored pictures.
 */
#include "swf/actionwriter.h"
#include "swf/moviewriter.h"
#include "tests/playback/moviefixtures.h"
#include "tests/support/toolrun.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace fixtures;

namespace {

const QString tool = QStringLiteral(ZAFREL_COURSE_DIR "/swfframes");

// The tool must work without a display whatever the caller's environment says.
testsupport::ToolRun runTool(const QStringList &arguments) { return testsupport::runWithoutDisplay(tool, arguments); }

// Three frames: a red square moving right.
QByteArray movingSquare()
{
    swf::MovieWriter movie = newMovie();
    movie.defineShape(rectangle(1, Qt::red));
    // Only the first frame places the square; the next two move it 30 further right each. Every
    // frame therefore looks different, and a wrong frame number shows in the image.
    movie.placeObject(place(1, 1, {0, 20})).showFrame();
    movie.placeObject(move(1, {30, 20})).showFrame();
    movie.placeObject(move(1, {60, 20})).showFrame();
    return movie.movie();
}

// Speex stream sound, which only Ruffle plays.
QByteArray withSound()
{
    swf::MovieWriter movie = newMovie();
    movie.tag(swf::TagCode::SoundStreamHead2, QByteArray("\x02\xb2\x40\x01", 4)).showFrame();
    return movie.movie();
}

// One frame that traces each text in turn.
QByteArray tracing(const QStringList &texts)
{
    // Each text is traced before the next is pushed, so the output keeps the order of the list.
    swf::ActionWriter script;
    for (const QString &text : texts)
        script.pushString(text).simple(swf::ActionCode::Trace);
    swf::MovieWriter movie = newMovie();
    movie.doAction(script.stop().end().data()).showFrame();
    return movie.movie();
}

// One frame that traces the value of each variable in turn.
QByteArray tracingVariables(const QStringList &names)
{
    // GetVariable takes the name off the stack and leaves the variable's value there, which Trace
    // then prints.
    swf::ActionWriter script;
    for (const QString &name : names)
        script.pushString(name).simple(swf::ActionCode::GetVariable).simple(swf::ActionCode::Trace);
    swf::MovieWriter movie = newMovie();
    movie.doAction(script.stop().end().data()).showFrame();
    return movie.movie();
}

// True only if every byte was accepted. The file closes on return, so a tool started afterwards
// can read it.
bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class tst_SwfFrames : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void exitCodes_data();
    void exitCodes();
    void writesEachFrameAsThePlayerShowsIt_data();
    void writesEachFrameAsThePlayerShowsIt();
    void tracePrintsEachTextAsFlashLogsIt_data();
    void tracePrintsEachTextAsFlashLogsIt();
    void theMovieIsLevelZero_data();
    void theMovieIsLevelZero();

private:
    // Shared by all the tests and removed with the test object. Tests that add files choose names
    // of their own, so they do not overwrite those of initTestCase().
    QTemporaryDir m_dir;
};

// Qt Test calls this once before the other slots, and skips them if a check here fails.
void tst_SwfFrames::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(write(m_dir.filePath(QStringLiteral("square.swf")), movingSquare()));
    QVERIFY(write(m_dir.filePath(QStringLiteral("sound.swf")), withSound()));
    // A plain file with two uses: an output folder that cannot be one, and a movie that is none.
    QVERIFY(write(m_dir.filePath(QStringLiteral("not-a-folder")), "x"));
    QVERIFY(write(m_dir.filePath(QStringLiteral("damaged.swf")), undecodableBitmapMovie()));
    QVERIFY(write(m_dir.filePath(QStringLiteral("endless.swf")), endlessScriptMovie()));
    QVERIFY(write(m_dir.filePath(QStringLiteral("x.swf")), QByteArray(300, 'x')));
}

// Code 2 marks unusable arguments or paths, 1 a movie the chosen engine cannot play, and 0
// success. The message is looked for inside standard error. Success does not always mean silence:
// a stopped script gives 0 together with a message.
void tst_SwfFrames::exitCodes_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    const QString square = QStringLiteral("{dir}/square.swf");
    const QString out = QStringLiteral("{dir}/out");
    QTest::newRow("no arguments") << QStringList{} << 2 << "usage";
    QTest::newRow("no frame") << QStringList{square, out} << 2 << "usage";
    QTest::newRow("unknown option") << QStringList{"--fast", square, out, "1"} << 2 << "--fast";
    // The expected text holds a backslash and an "n", not a line break: the tool has to escape the
    // argument to keep its message on one line.
    QTest::newRow("a line break in an argument, shown on one line")
        << QStringList{"--fa\nst", square, out, "1"} << 2 << "\"--fa\\nst\"";
    QTest::newRow("unknown engine") << QStringList{"--engine", "flash", square, out, "1"} << 2 << "flash";
    QTest::newRow("unknown quality") << QStringList{"--quality", "best", square, out, "1"} << 2 << "best";
    QTest::newRow("option without its value") << QStringList{square, out, "1", "--size"} << 2 << "--size";
    // This reads as a width of 0 by a height of 10, not as a hexadecimal number.
    QTest::newRow("size without a side") << QStringList{"--size", "0x10", square, out, "1"} << 2 << "0x10";
    QTest::newRow("frame zero") << QStringList{square, out, "0"} << 2 << "\"0\"";
    // The number has to be refused as a whole, not read as 2 up to the first letter.
    QTest::newRow("frame not a number") << QStringList{square, out, "2x"} << 2 << "\"2x\"";
    QTest::newRow("missing movie") << QStringList{"{dir}/none.swf", out, "1"} << 2 << "none.swf";
    QTest::newRow("output folder is a file") << QStringList{square, "{dir}/not-a-folder", "1"} << 2 << "not-a-folder";
    QTest::newRow("native refuses sound") << QStringList{"--engine", "native", "{dir}/sound.swf", out, "1"} << 1
                                          << "swfframes: not played natively: sound format 11";
    QTest::newRow("ruffle") << QStringList{"--engine", "ruffle", square, out, "1"} << 0 << "";
    // The same movie as in the native row above. Without --engine the refusal is no error, because
    // the tool goes on to the other engine.
    QTest::newRow("auto picks ruffle for sound") << QStringList{"{dir}/sound.swf", out, "1"} << 0 << "";
    QTest::newRow("ruffle refuses what is no movie")
        << QStringList{"--engine", "ruffle", "{dir}/not-a-folder", out, "1"} << 1
        << "swfframes: the engine refuses the movie";
    QTest::newRow("ruffle refuses a damaged movie, the value joined with =")
        << QStringList{"--engine=ruffle", "{dir}/x.swf", out, "1"} << 1 << "swfframes: the engine refuses the movie";
    QTest::newRow("options after the operands") << QStringList{square, out, "1", "--engine", "ruffle"} << 0 << "";
    QTest::newRow("auto picks native") << QStringList{square, out, "1"} << 0 << "";
    QTest::newRow("native fails on a bitmap it cannot decode")
        << QStringList{"--engine", "native", "{dir}/damaged.swf", out, "2"} << 1
        << "swfframes: bitmap 1 cannot be decoded (frame 2)";
    // Unlike the forced native run before it, this one ends with 0 and says nothing about the
    // bitmap.
    QTest::newRow("auto hands a native failure to ruffle") << QStringList{"{dir}/damaged.swf", out, "2"} << 0 << "";
    // Frame 2 is not asked for, yet the message names it: the script is stopped there on the way
    // from 1 to 3.
    QTest::newRow("a stopped script stays native, the reason told")
        << QStringList{"{dir}/endless.swf", out, "1", "3"} << 0
        << "swfframes: script stopped: it ran too long (frame 2)";
    QTest::newRow("trace prints nothing without a script engine")
        << QStringList{"--trace", "--engine", "native", square, out, "2"} << 0 << "";
}

void tst_SwfFrames::exitCodes()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    for (QString &argument : arguments)
        argument.replace(QLatin1String("{dir}"), m_dir.path());

    const testsupport::ToolRun run = runTool(arguments);
    QCOMPARE(run.exitCode, exitCode);
    // Holds for successful rows too: the images go to files, and standard output is kept for
    // traced text.
    QVERIFY(run.out.isEmpty());
    if (message.isEmpty()) {
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    } else {
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        // Trimming removes the final line break, so a count of 0 means the message is exactly one
        // line.
        QCOMPARE(run.err.trimmed().count(u'\n'), 0);
    }
}

void tst_SwfFrames::writesEachFrameAsThePlayerShowsIt_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<playback::Quality>("quality");
    QTest::newRow("stage size, high") << QStringList{} << stage << playback::Quality::High;
    QTest::newRow("fitted, low") << QStringList{"--size", "200x90", "--quality", "low"} << QSize(200, 90)
                                 << playback::Quality::Low;
}

void tst_SwfFrames::writesEachFrameAsThePlayerShowsIt()
{
    QFETCH(QStringList, options);
    QFETCH(QSize, size);
    QFETCH(playback::Quality, quality);
    // Each row gets its own folder, so the exact file list checked below cannot contain another
    // row's images.
    const QString outDir = m_dir.filePath(QStringLiteral("frames-%1").arg(QTest::currentDataTag()));

    // The frames are out of order, 5 is given twice and lies past the movie's three frames. The
    // run must still succeed and leave one image for each distinct number, named by the number
    // asked for.
    const testsupport::ToolRun run =
        runTool(options + QStringList{m_dir.filePath(QStringLiteral("square.swf")), outDir, "5", "2", "5", "1"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(QDir(outDir).entryList(QDir::Files, QDir::Name), (QStringList{"1.png", "2.png", "5.png"}));

    const auto movie = load(movingSquare());
    QVERIFY(movie);
    for (int frame : {1, 2, 5}) {
        // A new player for each frame, so no expected image depends on the frames drawn before it.
        playback::Player player(movie);
        player.gotoFrame(frame);
        QImage expected(size, QImage::Format_ARGB32_Premultiplied);
        player.render(expected, quality);
        const QImage written(QDir(outDir).filePath(QStringLiteral("%1.png").arg(frame)));
        // An image that failed to load has size 0 x 0, so a missing or broken PNG is caught here.
        QCOMPARE(written.size(), size);
        // A PNG may load in another pixel format, and QImage treats images of different formats as
        // unequal, so the written one is converted first.
        QCOMPARE(written.convertToFormat(QImage::Format_ARGB32_Premultiplied), expected);
    }
}

void tst_SwfFrames::tracePrintsEachTextAsFlashLogsIt_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("printed");
    for (const char *engine : {"native", "ruffle"}) {
        // The return type is spelled out because plain deduction would drop the reference and try
        // to copy the row. Names come out as "native, non-ASCII text".
        const auto row = [engine](const char *name) -> QTestData & { return QTest::addRow("%s, %s", engine, name); };
        row("a newline inside a text, written raw")
            << QString::fromLatin1(engine) << QStringList{"uno\ndos", "tres"} << QStringLiteral("uno\ndos\ntres\n");
        row("an empty text, an empty line")
            << QString::fromLatin1(engine) << QStringList{"a", "", "b"} << QStringLiteral("a\n\nb\n");
        row("non-ASCII text") << QString::fromLatin1(engine) << QStringList{"añejo «ü» €"}
                              << QStringLiteral("añejo «ü» €\n");
    }
}

void tst_SwfFrames::tracePrintsEachTextAsFlashLogsIt()
{
    QFETCH(QString, engine);
    QFETCH(QStringList, texts);
    QFETCH(QString, printed);
    const QString movie = m_dir.filePath(QStringLiteral("trace-%1.swf").arg(QTest::currentDataTag()));
    QVERIFY(write(movie, tracing(texts)));

    const testsupport::ToolRun run =
        runTool({"--trace", "--engine", engine, movie, m_dir.filePath(QStringLiteral("trace-out")), "1"});
    QCOMPARE(run.exitCode, 0);
    // The whole output is compared, so nothing but the traced texts may be printed.
    QCOMPARE(run.out, printed);
}

void tst_SwfFrames::theMovieIsLevelZero_data()
{
    QTest::addColumn<QString>("engine");
    QTest::newRow("native") << QStringLiteral("native");
    QTest::newRow("ruffle") << QStringLiteral("ruffle");
}

void tst_SwfFrames::theMovieIsLevelZero()
{
    QFETCH(QString, engine);
    const QString movie = m_dir.filePath(QStringLiteral("level-%1.swf").arg(engine));
    // All three names lead to the main timeline, and tracing a movie clip prints its target path,
    // so each line reads "_level0".
    QVERIFY(write(movie, tracingVariables({"this", "_root", "_level0"})));

    const testsupport::ToolRun run =
        runTool({"--trace", "--engine", engine, movie, m_dir.filePath(QStringLiteral("level-out")), "1"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QStringLiteral("_level0\n_level0\n_level0\n"));
}

// Unlike the guiless variant, this creates a GUI application object when the test links Qt's GUI
// module; the expected frames are rendered in this process.
QTEST_MAIN(tst_SwfFrames)
#include "tst_swfframes.moc"
