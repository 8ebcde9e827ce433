/*
 * Renders movies through RuffleFrames into folders of numbered PNG files and compares pixels,
 * traces and reported errors with what each movie is known to contain. Most movies are written by
 * the fixtures into one temporary folder. The colour movie is rendered once before the tests, and
 * the rows of the first test read that shared result; the other tests render for themselves, as a
 * rule into folders of their own, so that pictures do not mix.
 */
#include "oracle/ruffleframes.h"
#include "tests/oracle/fixturemovies.h"
#include "tests/player/playerharness.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

using oracle::RuffleFrames;
using Status = RuffleFrames::Result::Status;
using fixtures::Frame;

// Lets a status travel through the test table, whose cells are stored as QVariant.
Q_DECLARE_METATYPE(Status)

namespace {

const QSize stage(64, 48);
const QColor stageColour(10, 20, 60);

const QList<QColor> &frameColours()
{
    // Six different colours, so frame n shows the colour at (n - 1) % 6 and a picture taken one
    // frame off is noticed.
    static const QList<QColor> colours = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta};
    return colours;
}

// Gives an empty path when the file cannot be opened or is written short. The file is closed on
// return, so its bytes are on disk before a movie is played from it.
QString writeFile(const QString &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

QString colourMovie(const QString &folder)
{
    QList<Frame> frames;
    for (const QColor &colour : frameColours())
        frames.append({colour, {}, {}});
    return writeFile(folder, QStringLiteral("colours.swf"), fixtures::movie(stage, frames));
}

// A missing picture comes back as a null image and not as an error, so tests that compare whole
// images check for that first.
QImage frameImage(const QString &folder, int frame)
{
    return QImage(QDir(folder).filePath(QStringLiteral("%1.png").arg(frame)));
}

// Allows a difference of 2 on each channel, for rounding on the way through the renderer.
bool near(QRgb actual, const QColor &expected)
{
    return qAbs(qRed(actual) - expected.red()) <= 2 && qAbs(qGreen(actual) - expected.green()) <= 2 &&
           qAbs(qBlue(actual) - expected.blue()) <= 2;
}

// The mask drops the alpha and the padding keeps six digits, so opaque green reads #00ff00.
QString describe(QRgb pixel) { return QStringLiteral("#%1").arg(pixel & 0xffffff, 6, 16, QLatin1Char('0')); }

} // namespace

class tst_RuffleFrames final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void eachFrameShowsItsOwnPicture_data();
    void eachFrameShowsItsOwnPicture();
    void aGivenSizeFitsTheWholeStageBetweenBars_data();
    void aGivenSizeFitsTheWholeStageBetweenBars();
    void theSameFrameComesOutTheSameOnEveryRun();
    void tracesAreWrittenOnePerCallUpToTheLastFrame();
    void randomNumbersComeOutTheSameOnEveryRun();
    void filesBesideTheMovieAreServed();
    void aMovieThatLoadsIntoLevel0IsFollowed();
    void anActionScript3MovieIsPlayedAsItIs();
    void moviesTheEngineCannotPlayAreReported_data();
    void moviesTheEngineCannotPlayAreReported();
    void corpusMoviesRender_data();
    void corpusMoviesRender();

private:
    // Holds the movies and pictures of all tests and is deleted together with the suite.
    QTemporaryDir m_folder;
    QString m_colourMovie;
    QString m_outDir;
    RuffleFrames::Result m_colourResult;
};

void tst_RuffleFrames::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_colourMovie = colourMovie(m_folder.path());
    QVERIFY(!m_colourMovie.isEmpty());
    // Out of order, and past the end of the loop: frame 8 is the loop's second frame.
    m_outDir = m_folder.filePath(QStringLiteral("colours"));
    // The outcome is stored, not checked, here: each row of the first test checks it and shows the
    // message. The empty size asks for the stage's own size.
    m_colourResult = RuffleFrames::render(m_colourMovie, {}, RuffleFrames::Quality::High, {1, 5, 3, 8}, m_outDir,
                                          nullptr, harness::engineFolder());
}

void tst_RuffleFrames::eachFrameShowsItsOwnPicture_data()
{
    QTest::addColumn<int>("frame");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("the first frame shown") << 1 << frameColours().at(0);
    QTest::newRow("the fifth") << 5 << frameColours().at(4);
    QTest::newRow("the third, asked for after the fifth") << 3 << frameColours().at(2);
    // The loop has six frames, so frame 8 is index 7 % 6 = 1, the second colour.
    QTest::newRow("the eighth, the loop's second") << 8 << frameColours().at(1);
}

void tst_RuffleFrames::eachFrameShowsItsOwnPicture()
{
    QFETCH(int, frame);
    QFETCH(QColor, colour);
    // The message is compared before the status, so a failure prints the reason and not just a
    // number.
    QCOMPARE(m_colourResult.message, QString());
    QCOMPARE(m_colourResult.status, Status::Ok);
    const QImage image = frameImage(m_outDir, frame);
    QCOMPARE(image.size(), stage);
    // Two opposite corners and the centre, to show that the colour covers the whole stage.
    for (const QPoint point : {QPoint(0, 0), QPoint(32, 24), QPoint(63, 47)})
        QVERIFY2(near(image.pixel(point), colour), qPrintable(describe(image.pixel(point))));
}

// The spare space is split evenly: 80 - 48 leaves 16 above and below, and 200 - 64 leaves 68 on
// each side. The first row fills the picture, so it has no bars to check.
void tst_RuffleFrames::aGivenSizeFitsTheWholeStageBetweenBars_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("stageArea");
    QTest::newRow("twice the stage") << QSize(128, 96) << QRect(0, 0, 128, 96);
    QTest::newRow("taller: bars above and below") << QSize(64, 80) << QRect(0, 16, 64, 48);
    QTest::newRow("wider: bars left and right") << QSize(200, 48) << QRect(68, 0, 64, 48);
}

void tst_RuffleFrames::aGivenSizeFitsTheWholeStageBetweenBars()
{
    QFETCH(QSize, size);
    QFETCH(QRect, stageArea);
    const QString outDir = m_folder.filePath(QStringLiteral("size-%1x%2").arg(size.width()).arg(size.height()));
    const RuffleFrames::Result result = RuffleFrames::render(m_colourMovie, size, RuffleFrames::Quality::High, {2},
                                                             outDir, nullptr, harness::engineFolder());
    QCOMPARE(result.message, QString());
    const QImage image = frameImage(outDir, 2);
    QCOMPARE(image.size(), size);
    // One pixel in from each side, because the outermost pixels of the stage may blend with the
    // bars.
    const QRect inside = stageArea.adjusted(1, 1, -1, -1);
    for (const QPoint point : {inside.topLeft(), inside.center(), inside.bottomRight()})
        QVERIFY2(near(image.pixel(point), frameColours().at(1)), qPrintable(describe(image.pixel(point))));
    // The player's own bars, as in its window: black, not the stage's colour.
    for (const QPoint point : {QPoint(0, 0), QPoint(size.width() - 1, size.height() - 1)})
        if (!stageArea.contains(point))
            QVERIFY2(near(image.pixel(point), Qt::black), qPrintable(describe(image.pixel(point))));
}

void tst_RuffleFrames::theSameFrameComesOutTheSameOnEveryRun()
{
    // A video with stream sound: the kind of movie whose timing a real clock or sound card would move.
    const QString movie = harness::makeMovie(m_folder.path(), QStringLiteral("pattern.swf"), QSize(160, 120), 3);
    if (movie.isEmpty())
        QSKIP("ffmpeg cannot make the test movie");
    QList<QImage> runs;
    // The middle run also takes frame 3, to show that an earlier capture does not shift what frame
    // 20 shows.
    for (const QList<int> &frames : {QList<int>{20}, QList<int>{3, 20}, QList<int>{20}}) {
        const QString outDir = m_folder.filePath(QStringLiteral("run-%1").arg(runs.size()));
        const RuffleFrames::Result result = RuffleFrames::render(movie, {}, RuffleFrames::Quality::Medium, frames,
                                                                 outDir, nullptr, harness::engineFolder());
        QCOMPARE(result.message, QString());
        runs.append(frameImage(outDir, 20));
        // Two missing pictures would compare as equal, so each must exist before the comparison
        // means anything.
        QVERIFY(!runs.last().isNull());
    }
    QCOMPARE(runs.at(1), runs.at(0));
    QCOMPARE(runs.at(2), runs.at(0));
    // Guards the test itself: if the video stood still, equal pictures would prove nothing about
    // timing.
    QVERIFY2(frameImage(m_folder.filePath(QStringLiteral("run-1")), 3) != runs.at(0), "frames 3 and 20 differ");
}

void tst_RuffleFrames::tracesAreWrittenOnePerCallUpToTheLastFrame()
{
    // The second frame has a line break inside a single trace, which must come through as it is.
    const QList<Frame> frames = {
        {Qt::red, {QStringLiteral("uno"), QStringLiteral("primero")}, {}},
        {Qt::green, {QStringLiteral("dos\nen dos líneas")}, {}},
        {Qt::blue, {QStringLiteral("tres")}, {}},
    };
    const QString movie = writeFile(m_folder.path(), QStringLiteral("traces.swf"), fixtures::movie(stage, frames));
    QString written;
    QTextStream trace(&written);
    // Frame 4 of a movie with three frames is the first one again, so its two traces appear a
    // second time at the end.
    const RuffleFrames::Result result =
        RuffleFrames::render(movie, {}, RuffleFrames::Quality::Low, {4}, m_folder.filePath(QStringLiteral("traces")),
                             &trace, harness::engineFolder());
    QCOMPARE(result.message, QString());
    QCOMPARE(written, QStringLiteral("uno\nprimero\ndos\nen dos líneas\ntres\nuno\nprimero\n"));
}

void tst_RuffleFrames::randomNumbersComeOutTheSameOnEveryRun()
{
    // The engine seeds them from the date.
    Frame frame{Qt::red, {}, {}};
    // Three numbers out of a million: two runs would hardly agree on all of them by chance.
    frame.randomTraces = 3;
    const QString movie = writeFile(m_folder.path(), QStringLiteral("random.swf"), fixtures::movie(stage, {frame}));
    QStringList runs;
    for (int run = 0; run < 2; ++run) {
        QString written;
        QTextStream trace(&written);
        const RuffleFrames::Result result =
            RuffleFrames::render(movie, {}, RuffleFrames::Quality::High, {2},
                                 m_folder.filePath(QStringLiteral("random")), &trace, harness::engineFolder());
        QCOMPARE(result.message, QString());
        runs.append(written);
    }
    // Frame 2 is asked for, yet three lines come and not six: a movie of one frame does not run
    // its script again.
    QCOMPARE(runs.at(0).count(QLatin1Char('\n')), 3);
    QCOMPARE(runs.at(1), runs.at(0));
}

void tst_RuffleFrames::filesBesideTheMovieAreServed()
{
    const QString child =
        writeFile(m_folder.path(), QStringLiteral("child.swf"), fixtures::movie(stage, {{Qt::green, {}, {}}}));
    // The parent is red throughout and loads the child into the default level 2, which lies above
    // its own level 0. Green can therefore only come from the child.
    const QString parent = writeFile(
        m_folder.path(), QStringLiteral("parent.swf"),
        fixtures::movie(stage, {{Qt::red, {}, QStringLiteral("child.swf")}, {Qt::red, {}, {}}, {Qt::red, {}, {}}}));
    QVERIFY(!child.isEmpty() && !parent.isEmpty());
    const QString outDir = m_folder.filePath(QStringLiteral("parent"));
    const RuffleFrames::Result result =
        RuffleFrames::render(parent, {}, RuffleFrames::Quality::High, {1, 2}, outDir, nullptr, harness::engineFolder());
    QCOMPARE(result.message, QString());
    // The load has been asked for in this frame but cannot show yet, so the parent is still seen.
    QVERIFY(near(frameImage(outDir, 1).pixel(32, 24), Qt::red));
    // Loaded in frame 1, it has arrived by the next step: on every run, frame 2 shows it.
    QVERIFY2(near(frameImage(outDir, 2).pixel(32, 24), Qt::green), "the child loaded into level 2 covers the stage");
}

void tst_RuffleFrames::aMovieThatLoadsIntoLevel0IsFollowed()
{
    writeFile(m_folder.path(), QStringLiteral("next.swf"),
              fixtures::movie(stage, {{Qt::green, {QStringLiteral("siguiente")}, {}}}));
    // Level 0 is the movie itself, so this load replaces the very movie being rendered.
    const QString movie =
        writeFile(m_folder.path(), QStringLiteral("replacing.swf"),
                  fixtures::movie(stage, {{Qt::red, {QStringLiteral("primera")}, QStringLiteral("next.swf"), 0}}));
    QString written;
    QTextStream trace(&written);
    const QString outDir = m_folder.filePath(QStringLiteral("replacing"));
    // Frame 1 comes from the first movie and frame 100 from the one that replaced it, so a single
    // call has to deliver pictures from both.
    const RuffleFrames::Result result =
        RuffleFrames::render(movie, {}, RuffleFrames::Quality::High, {1, 100}, outDir, &trace, harness::engineFolder());
    QCOMPARE(result.message, QString());
    QVERIFY(near(frameImage(outDir, 1).pixel(32, 24), Qt::red));
    QVERIFY(near(frameImage(outDir, 100).pixel(32, 24), Qt::green));
    // Traces of the run that lost the movie are not repeated.
    QCOMPARE(written, QStringLiteral("primera\nsiguiente\n"));
}

void tst_RuffleFrames::anActionScript3MovieIsPlayedAsItIs()
{
    const QString movie =
        writeFile(m_folder.path(), QStringLiteral("modern.swf"), fixtures::actionScript3Movie(stage, stageColour));
    const QString outDir = m_folder.filePath(QStringLiteral("modern"));
    const RuffleFrames::Result result =
        RuffleFrames::render(movie, {}, RuffleFrames::Quality::High, {3}, outDir, nullptr, harness::engineFolder());
    QCOMPARE(result.message, QString());
    const QImage image = frameImage(outDir, 3);
    QCOMPARE(image.size(), stage);
    // The movie draws nothing, so the stage colour is all there is to see.
    QVERIFY2(near(image.pixel(32, 24), stageColour), qPrintable(describe(image.pixel(32, 24))));
}

void tst_RuffleFrames::moviesTheEngineCannotPlayAreReported_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Status>("status");
    QByteArray noise(4096, '\0');
    // The fixed seed gives the same bytes on every run. The generator fills 32-bit words, hence
    // the size divided by four.
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    QTest::newRow("random bytes") << "noise.swf" << noise << Status::Refused;
    QTest::newRow("a text file") << "notes.swf" << QByteArray("<html>no es una película</html>\n") << Status::Refused;
    QTest::newRow("a header promising more than there is")
        << "header.swf" << QByteArray::fromHex("4657530810000000") << Status::Refused;
    // The empty bytes tell the test to write no file at all.
    QTest::newRow("no file there") << "missing.swf" << QByteArray() << Status::Unreadable;
}

void tst_RuffleFrames::moviesTheEngineCannotPlayAreReported()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(Status, status);
    const QString path = bytes.isEmpty() ? m_folder.filePath(name) : writeFile(m_folder.path(), name, bytes);
    const QString outDir = m_folder.filePath(QStringLiteral("bad-") + name);
    const RuffleFrames::Result result =
        RuffleFrames::render(path, {}, RuffleFrames::Quality::High, {1}, outDir, nullptr, harness::engineFolder());
    // A file that is there but cannot be played and a file that cannot be read are told apart by
    // status. Either way the message must be a single line, and no picture may be left behind.
    QCOMPARE(result.status, status);
    QVERIFY(!result.message.isEmpty());
    QVERIFY2(!result.message.contains(QLatin1Char('\n')), qPrintable(result.message));
    QVERIFY(!QFile::exists(QDir(outDir).filePath(QStringLiteral("1.png"))));
}

void tst_RuffleFrames::corpusMoviesRender_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<int>>("frames");
    QTest::addColumn<bool>("showsPicture");
    // The first line the movie traces; empty for a movie that traces nothing.
    QTest::addColumn<QString>("firstTrace");
    QTest::newRow("deblocked video") << "ruffle__video_deblocking.swf" << QList<int>{1, 2, 10} << true << QString();
    // Its picture must exist but is not looked at further; the trace shows that the script ran.
    QTest::newRow("ActionScript 3, LZMA-compressed")
        << "ruffle__avm2_bitmap_data_ZWS.swf" << QList<int>{1, 3} << false << "// bitmap";
}

void tst_RuffleFrames::corpusMoviesRender()
{
    QFETCH(QString, name);
    QFETCH(QList<int>, frames);
    QFETCH(bool, showsPicture);
    QFETCH(QString, firstTrace);
    const QString movie = QDir(QStringLiteral(ZAFREL_CORPUS_DIR)).filePath(name);
    // The corpus may be absent on a machine, in which case the row is skipped rather than failed.
    if (!QFile::exists(movie))
        QSKIP("the corpus movie is not in " ZAFREL_CORPUS_DIR);
    const QString outDir = m_folder.filePath(name);
    QString written;
    QTextStream trace(&written);
    const RuffleFrames::Result result =
        RuffleFrames::render(movie, {}, RuffleFrames::Quality::High, frames, outDir, &trace, harness::engineFolder());
    QCOMPARE(result.message, QString());
    // Takes the text before the first line break, which is empty when nothing was traced.
    QCOMPARE(written.section(QLatin1Char('\n'), 0, 0), firstTrace);
    for (const int frame : frames) {
        const QImage image = frameImage(outDir, frame);
        QVERIFY(!image.isNull());
        if (!showsPicture)
            continue;
        // On a plain stage the centre and both upper corners have the same colour, so one
        // difference is enough to tell a picture.
        const QRgb centre = image.pixel(image.width() / 2, image.height() / 2);
        QVERIFY2(image.pixel(0, 0) != centre || image.pixel(image.width() - 1, 0) != centre,
                 "the frame shows a picture, not a plain stage");
    }
}

int main(int argc, char **argv)
{
    // The suite is made inside the callback, so it does not exist until runSuite calls it with the
    // arguments to use.
    return harness::runSuite(argc, argv, [](int count, char **arguments) {
        tst_RuffleFrames suite;
        return QTest::qExec(&suite, count, arguments);
    });
}

#include "tst_ruffleframes.moc"
