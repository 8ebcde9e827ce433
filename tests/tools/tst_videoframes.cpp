/*
 * Runs swfframes twice for each movie, once per engine, and compares the PNG files it writes for
 * the chosen frames pixel by pixel. Each row sets how far a colour channel may be off and how many
 * pixels may exceed that. When a frame has too many, a picture of the differences is saved and the
 * test fails with its path.
 */
#include "tests/support/toolrun.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

// The corpus's video movies, frame by frame, in our engine against Ruffle, both through swfframes.
// Skips without the corpus.
namespace {

// The swfframes program is looked up in this folder.
const QString course = QStringLiteral(ZAFREL_COURSE_DIR);

// Any exit code other than 0 counts as failure, which ends the row before pictures are compared.
bool runTool(const QString &program, const QStringList &arguments)
{
    return testsupport::runWithoutDisplay(program, arguments, 120000).exitCode == 0;
}

} // namespace

class tst_VideoFrames final : public QObject
{
    Q_OBJECT

private slots:
    void framesMatchRuffle_data();
    void framesMatchRuffle();
};

void tst_VideoFrames::framesMatchRuffle_data()
{
    QTest::addColumn<QString>("movie");
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<int>("tolerance"); // per colour channel
    QTest::addColumn<int>("outliers");  // pixels beyond it
    // clang-format off
    // H.263 with the deblocking flag on every picture, the picture ratio-driven.
    QTest::newRow("eyeblink")          << "eyeblink__video.swf"                    << QStringList{"1", "100", "300", "495"} << 16 << 0;
    // YUV to RGB: rounding differs by a few levels.
    QTest::newRow("h263 colours")      << "ruffle__video_colorconversion_h263.swf" << QStringList{"1"} << 16 << 0;
    // With these limits a single pixel that is 17 levels off in one channel fails the frame.
    QTest::newRow("vp6 colours")       << "ruffle__video_colorconversion_vp6.swf"  << QStringList{"1"} << 16 << 0;
    QTest::newRow("deblocking")        << "ruffle__video_deblocking.swf"           << QStringList{"1", "5"} << 16 << 0;
    // The alpha plane composited: Ruffle's result is 50-60 levels darker wherever the picture is
    // translucent; what is opaque agrees.
    QTest::newRow("vp6 with alpha")    << "ruffle__video_colorconversion_vp6a.swf" << QStringList{"1"} << 16 << 240000;
    // clang-format on
}

void tst_VideoFrames::framesMatchRuffle()
{
    QFETCH(QString, movie);
    QFETCH(QStringList, frames);
    QFETCH(int, tolerance);
    QFETCH(int, outliers);
    const QString path = QDir(QStringLiteral(ZAFREL_CORPUS_DIR)).filePath(movie);
    // Tested per row, so one missing movie does not stop the others from being compared.
    if (!QFile::exists(path))
        QSKIP("the corpus movie is not in " ZAFREL_CORPUS_DIR);
    // Both runs write the same names, such as 5.png, so each engine needs its own folder. The
    // folders are deleted when the slot ends.
    QTemporaryDir ours;
    QTemporaryDir ruffle;
    // The frame numbers go last, as operands after the movie and the output folder.
    QVERIFY(
        runTool(course + QStringLiteral("/swfframes"), QStringList{"--engine", "native", path, ours.path()} + frames));
    QVERIFY(runTool(course + QStringLiteral("/swfframes"),
                    QStringList{"--engine", "ruffle", path, ruffle.path()} + frames));
    for (const QString &frame : frames) {
        // RGB32 has no alpha, so both pictures are compared by colour alone and in the same
        // format.
        const QImage a = QImage(ours.filePath(frame + QStringLiteral(".png"))).convertToFormat(QImage::Format_RGB32);
        const QImage b = QImage(ruffle.filePath(frame + QStringLiteral(".png"))).convertToFormat(QImage::Format_RGB32);
        // The loops take their bounds from the first picture and read the second at the same
        // coordinates, so the sizes must agree.
        QCOMPARE(a.size(), b.size());
        int beyond = 0;
        int largest = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y);
                const QRgb q = b.pixel(x, y);
                // The worst of the three channels stands for the pixel, which therefore counts
                // once at most. Colours (10, 20, 30) and (12, 40, 29) give 20, beyond a tolerance
                // of 16.
                const int d = std::max(
                    {std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
                largest = std::max(largest, d);
                beyond += d > tolerance ? 1 : 0;
            }
        }
        // The limit applies to each frame by itself, not to the movie as a whole.
        if (beyond > outliers) {
            // Saved in the system's temporary folder, because the two folders above vanish when
            // the test fails. Frame 100 of the first movie gives
            // videoframes-eyeblink__video-100.png.
            const QString diff = QDir::temp().filePath(
                QStringLiteral("videoframes-%1-%2.png").arg(QFileInfo(movie).completeBaseName(), frame));
            QImage picture = a;
            // Red marks any difference, even one within the tolerance, so the picture can show
            // more pixels than the message counts.
            for (int y = 0; y < a.height(); ++y)
                for (int x = 0; x < a.width(); ++x)
                    picture.setPixel(x, y, a.pixel(x, y) == b.pixel(x, y) ? qRgb(0, 0, 0) : qRgb(255, 0, 0));
            picture.save(diff);
            QFAIL(qPrintable(QStringLiteral("frame %1: %2 pixels differ, up to %3 (%4)")
                                 .arg(frame)
                                 .arg(beyond)
                                 .arg(largest)
                                 .arg(diff)));
        }
    }
}

QTEST_MAIN(tst_VideoFrames)
#include "tst_videoframes.moc"
