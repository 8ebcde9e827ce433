#include "playback/moviefile.h"
#include "playback/player.h"
#include "tests/compare/comparisonmovies.h"
#include "tests/support/picturedifference.h"
#include "tests/support/pictureonly.h"
#include "tests/support/toolrun.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QtTest>

#include <algorithm>

namespace {

const QString tool = QStringLiteral(ZAFREL_COURSE_DIR "/swfframes");

// How far the two pictures of a frame may differ: pixels whose largest channel difference exceeds
// maxDifference are outliers, and at most `outliers` of them are allowed. Both zero: exact.
struct Allowance
{
    int maxDifference = 0;
    int outliers = 0;
};

constexpr Allowance exact{};

// Ruffle steps a movie from its start, about 40 ms a frame: long recordings are compared up to here.
constexpr int lastComparedFrame = 450;

// Frame 1, the frame with the most new bitmaps, every k-th and the last, up to lastComparedFrame.
QList<int> framesToCompare(const QByteArray &movie, int every)
{
    const auto parsed = swf::parseMovie(movie);
    if (!parsed)
        return {1};
    int frame = 1;
    int busiest = 1;
    int mostBitmaps = 0;
    int bitmaps = 0;
    for (const swf::Tag &tag : parsed->tags) {
        switch (tag.code) {
        case swf::TagCode::DefineBits:
        case swf::TagCode::DefineBitsJpeg2:
        case swf::TagCode::DefineBitsJpeg3:
        case swf::TagCode::DefineBitsJpeg4:
        case swf::TagCode::DefineBitsLossless:
        case swf::TagCode::DefineBitsLossless2:
            ++bitmaps;
            break;
        case swf::TagCode::ShowFrame:
            if (bitmaps > mostBitmaps && frame <= lastComparedFrame) {
                mostBitmaps = bitmaps;
                busiest = frame;
            }
            bitmaps = 0;
            ++frame;
            break;
        default:
            break;
        }
    }
    const int last = std::min(std::max(1, frame - 1), lastComparedFrame);
    QList<int> frames{1, busiest, last};
    for (int n = every; n < last; n += every)
        frames << n;
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    return frames;
}

bool hasJpeg(const QByteArray &movie)
{
    const auto parsed = swf::parseMovie(movie);
    return parsed && std::any_of(parsed->tags.begin(), parsed->tags.end(), [](const swf::Tag &tag) {
               return tag.is(swf::TagCode::DefineBits) || tag.is(swf::TagCode::DefineBitsJpeg2) ||
                      tag.is(swf::TagCode::DefineBitsJpeg3) || tag.is(swf::TagCode::DefineBitsJpeg4);
           });
}

QList<int> range(int first, int last)
{
    QList<int> frames;
    for (int frame = first; frame <= last; ++frame)
        frames << frame;
    return frames;
}

QStringList arguments(const QString &engine, const QString &movie, const QString &outDir, QSize size,
                      const QList<int> &frames)
{
    QStringList list{QStringLiteral("--engine"), engine};
    if (size.isValid())
        list << QStringLiteral("--size") << QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    list << movie << outDir;
    for (int frame : frames)
        list << QString::number(frame);
    return list;
}

// Ours, Ruffle's, and where they differ (red, brighter the larger) over ours dimmed, side by side.
QImage diffPicture(const QImage &native, const QImage &ruffle, int maxDifference)
{
    const int w = native.width();
    QImage diff(native.size(), QImage::Format_RGB32);
    for (int y = 0; y < native.height(); ++y) {
        for (int x = 0; x < w; ++x) {
            const QRgb a = native.pixel(x, y);
            const QRgb b = ruffle.pixel(x, y);
            const int d =
                std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
            const int grey = qGray(a) / 4;
            diff.setPixel(x, y, d > maxDifference ? qRgb(std::min(255, 128 + d), 0, 0) : qRgb(grey, grey, grey));
        }
    }
    QImage sheet(w * 3 + 8, native.height(), QImage::Format_RGB32);
    sheet.fill(Qt::magenta);
    QPainter painter(&sheet);
    painter.drawImage(0, 0, native);
    painter.drawImage(w + 4, 0, ruffle);
    painter.drawImage(2 * w + 8, 0, diff);
    return sheet;
}

QString outputFolder()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("enginecompare"));
}

QString corpusDir() { return QStringLiteral(ZAFREL_CORPUS_DIR); }

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

Q_DECLARE_METATYPE(Allowance)

// Our engine's pictures against Ruffle's, frame by frame, both drawn by swfframes. Ruffle draws its
// bars black and ours the background colour: rows with a fitted size crop them off.
class tst_EngineCompare : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void frames_data();
    void frames();
    // Ruffle leaves a half-covered column where abutting tiles meet on a half pixel; we leave none.
    void abuttingTilesLeaveNoSeam_data();
    void abuttingTilesLeaveNoSeam();
};

void tst_EngineCompare::initTestCase()
{
    QVERIFY(QFileInfo(tool).isExecutable());
    QDir(outputFolder()).removeRecursively();
    QVERIFY(QDir().mkpath(outputFolder()));
}

void tst_EngineCompare::frames_data()
{
    using namespace comparison;
    QTest::addColumn<QByteArray>("movie");
    QTest::addColumn<QList<int>>("frames");
    QTest::addColumn<QSize>("size"); // invalid: the stage size
    QTest::addColumn<QRect>("crop"); // null: the whole picture
    QTest::addColumn<Allowance>("allowance");

    // Edges of anti-aliased shapes: both engines cover the same pixels, with slightly different
    // coverage in the pixels an edge crosses (and Ruffle snaps glyphs and hairlines to pixels).
    const Allowance edges{8, 200};
    // Strokes: besides their edges, Ruffle cuts off the miter of a 56 degree join that a miter limit
    // of 4 keeps (its length is 2.1 widths).
    const Allowance strokes{8, 500};
    // Glyphs: Ruffle snaps their outlines to whole pixels, we cover them as they are.
    const Allowance glyphs{32, 500};
    // Ruffle draws tiles fitted to a size anti-aliased one by one: where two meet inside a pixel,
    // the background shows through half. We draw them edge to edge.
    const Allowance seams{24, 1600};
    // Smoothed bitmaps: both filter bilinearly, sampling at slightly different positions; at a
    // clipped fill's edge Ruffle blends with the empty outside, we with the edge pixels.
    const Allowance smoothing{24, 150};
    // JPEG pictures: the decoders upsample the colour planes differently.
    const Allowance jpeg{64, 2500};
    // Lossless recordings: exact, but where a recorder's shape reaches a pixel past its bitmap (one
    // does so on the right and at the bottom of many tiles): Flash and we repeat the edge pixels
    // there, Ruffle's canvas shows what lies below.
    const Allowance pastTheBitmap{0, 600};
    // Gradients: Ruffle looks colours up in a 256-entry table, Qt in a table of its own.
    const Allowance gradients{3, 0};
    // Ruffle multiplies the colours of premultiplied bitmaps by their alpha once more, darkening
    // translucent pixels: only opaque ones are compared.
    const Allowance doubledAlpha{255, 3800};
    const QRect whole;
    const QSize stage;

    // clang-format off
    QTest::newRow("tiles RGB15")           << rgb15Tiles()             << QList<int>{1} << stage << whole << exact;
    QTest::newRow("tiles RGB24")           << rgb24Tiles()             << QList<int>{1} << stage << whole << exact;
    QTest::newRow("tiles colour-mapped")   << colorMappedTiles(false)  << QList<int>{1} << stage << whole << exact;
    QTest::newRow("tiles colour-mapped, translucent")
                                           << colorMappedTiles(true)   << QList<int>{1} << stage << whole << doubledAlpha;
    QTest::newRow("tiles premultiplied")   << premultipliedArgbTiles(false) << QList<int>{1} << stage << whole << exact;
    QTest::newRow("tiles premultiplied, translucent")
                                           << premultipliedArgbTiles(true)  << QList<int>{1} << stage << whole << doubledAlpha;
    QTest::newRow("tiles sharing edges")   << sharedEdgeTiles()        << QList<int>{1} << stage << whole << exact;
    QTest::newRow("recording")             << recording()              << framesToCompare(recording(), 5) << stage << whole << exact;
    QTest::newRow("recording, fitted")     << recording()              << framesToCompare(recording(), 7) << QSize(333, 250)
                                           << QRect(0, 1, 333, 248) << seams;
    QTest::newRow("abutting tiles, fitted")<< abuttingTiles()          << QList<int>{1} << QSize(333, 250)
                                           << QRect(0, 1, 333, 248) << seams;
    QTest::newRow("solid fills")           << solidFills()             << QList<int>{1} << stage << whole << Allowance{1, 0};
    QTest::newRow("linear gradients")      << linearGradients()        << QList<int>{1} << stage << whole << gradients;
    QTest::newRow("radial gradients")      << radialGradients()        << QList<int>{1} << stage << whole << gradients;
    QTest::newRow("bitmap fills")          << bitmapFills()            << QList<int>{1} << stage << whole << smoothing;
    QTest::newRow("line styles")           << lineStyles()             << QList<int>{1} << stage << whole << strokes;
    QTest::newRow("zero-height hairline")  << zeroHeightHairline()     << QList<int>{1} << stage << whole << edges;
    QTest::newRow("colour transforms")     << colorTransforms()        << QList<int>{1} << stage << whole << Allowance{1, 0};
    QTest::newRow("clip masks")            << clipMasks()              << QList<int>{1} << stage << whole << edges;
    QTest::newRow("nested masks")          << nestedMasks()            << QList<int>{1} << stage << whole << exact;
    QTest::newRow("morph shape")           << morphShape()             << range(1, 4)   << stage << whole << edges;
    QTest::newRow("static text")           << staticText()             << QList<int>{1} << stage << whole << glyphs;
    QTest::newRow("sprite")                << sprite()                 << range(1, 7)   << stage << whole << exact;
    QTest::newRow("stopped movie")         << stoppedMovie()           << range(1, 5)   << stage << whole << exact;
    QTest::newRow("looping movie")         << loopingMovie()           << range(1, 7)   << stage << whole << exact;
    // clang-format on

    // Real movies our engine plays; and the pictures of recordings once their sound and scripts
    // are gone, which is what our engine draws of them.
    // Too large to compare: Ruffle takes in a large movie a part every frame and its timeline waits
    // for the frames not yet in, where Flash and we take in a local file at once.
    const QStringList tooLarge = {QStringLiteral("shibu__video.swf"), QStringLiteral("wayne-dalton__iDrive.swf")};
    const QStringList files = QDir(corpusDir()).entryList({QStringLiteral("*.swf")}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        QTest::newRow("corpus") << QByteArray() << QList<int>{} << stage << whole << exact;
    for (const QString &name : files) {
        if (tooLarge.contains(name))
            continue;
        const QString path = QDir(corpusDir()).filePath(name);
        const QByteArray bytes = readFile(path);
        // Movies with video are compared with the tolerances of decoded pictures, in tst_videoframes.
        const playback::LoadResult loaded = playback::loadMovieFile(path);
        if (loaded.movie && !loaded.movie->videos().empty())
            continue;
        if (loaded.movie) {
            QTest::newRow(qPrintable(name))
                << bytes << framesToCompare(bytes, 50) << stage << whole << (hasJpeg(bytes) ? jpeg : pastTheBitmap);
            continue;
        }
        const auto parsed = swf::parseMovie(bytes);
        if (!parsed)
            continue;
        const QByteArray picture = swftest::pictureOnly(*parsed);
        if (playback::Movie::load(picture).movie)
            QTest::newRow(qPrintable(name + QStringLiteral(", picture only")))
                << picture << framesToCompare(picture, 50) << stage << whole
                << (hasJpeg(picture) ? jpeg : pastTheBitmap);
    }
}

void tst_EngineCompare::frames()
{
    QFETCH(QByteArray, movie);
    QFETCH(QList<int>, frames);
    QFETCH(QSize, size);
    QFETCH(QRect, crop);
    QFETCH(Allowance, allowance);
    if (movie.isEmpty())
        QSKIP("no corpus movies in " ZAFREL_CORPUS_DIR);

    QString name = QString::fromLatin1(QTest::currentDataTag());
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9.]+")), QStringLiteral("-"));
    const QDir dir(QDir(outputFolder()).filePath(name));
    QVERIFY(QDir().mkpath(dir.path()));
    const QString moviePath = dir.filePath(QStringLiteral("movie.swf"));
    {
        QFile file(moviePath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(movie), movie.size());
    }

    // Both engines at once: Ruffle's start-up dominates.
    const QProcessEnvironment environment = testsupport::environmentWithoutDisplay();
    QProcess native;
    QProcess ruffle;
    for (QProcess *process : {&native, &ruffle}) {
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    native.start(tool,
                 arguments(QStringLiteral("native"), moviePath, dir.filePath(QStringLiteral("native")), size, frames));
    ruffle.start(tool,
                 arguments(QStringLiteral("ruffle"), moviePath, dir.filePath(QStringLiteral("ruffle")), size, frames));
    const int timeout = 60000 + 100 * frames.last();
    QVERIFY(native.waitForFinished(timeout));
    QVERIFY(ruffle.waitForFinished(timeout));
    QCOMPARE(native.exitCode(), 0);
    QCOMPARE(ruffle.exitCode(), 0);

    int worstFrame = 0;
    testsupport::PictureDifference worst;
    QImage worstNative;
    QImage worstRuffle;
    for (int frame : frames) {
        const QString file = QStringLiteral("%1.png").arg(frame);
        QImage ours = QImage(dir.filePath(QStringLiteral("native/") + file)).convertToFormat(QImage::Format_RGB32);
        QImage theirs = QImage(dir.filePath(QStringLiteral("ruffle/") + file)).convertToFormat(QImage::Format_RGB32);
        QVERIFY2(!ours.isNull() && !theirs.isNull(), qPrintable(file));
        QCOMPARE(ours.size(), theirs.size());
        if (!crop.isNull()) {
            ours = ours.copy(crop);
            theirs = theirs.copy(crop);
        }
        const testsupport::PictureDifference difference =
            testsupport::comparePictures(ours, theirs, allowance.maxDifference);
        if (worstFrame == 0 || difference.outliers > worst.outliers ||
            (difference.outliers == worst.outliers && difference.largest > worst.largest)) {
            worstFrame = frame;
            worst = difference;
            worstNative = ours;
            worstRuffle = theirs;
        }
    }
    qInfo("%d frames, the worst %d: largest difference %d at (%d, %d), %d pixels above %d", int(frames.size()),
          worstFrame, worst.largest, worst.where.x(), worst.where.y(), worst.outliers, allowance.maxDifference);
    if (worst.outliers > allowance.outliers) {
        const QString diffPath = dir.filePath(QStringLiteral("diff-%1.png").arg(worstFrame));
        diffPicture(worstNative, worstRuffle, allowance.maxDifference).save(diffPath);
        QFAIL(qPrintable(QStringLiteral("frame %1 differs most: %2 pixels by more than %3 (allowed %4), the largest "
                                        "by %5 at (%6, %7); ours, Ruffle's and the difference: %8")
                             .arg(worstFrame)
                             .arg(worst.outliers)
                             .arg(allowance.maxDifference)
                             .arg(allowance.outliers)
                             .arg(worst.largest)
                             .arg(worst.where.x())
                             .arg(worst.where.y())
                             .arg(diffPath)));
    }
}

void tst_EngineCompare::abuttingTilesLeaveNoSeam_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<playback::Quality>("quality");
    QTest::newRow("333 x 250") << QSize(333, 250) << playback::Quality::High;
    QTest::newRow("333 x 250, low") << QSize(333, 250) << playback::Quality::Low;
    QTest::newRow("317 x 239") << QSize(317, 239) << playback::Quality::High;
    QTest::newRow("161 x 121") << QSize(161, 121) << playback::Quality::High;
    QTest::newRow("1001 x 751") << QSize(1001, 751) << playback::Quality::Medium;
}

void tst_EngineCompare::abuttingTilesLeaveNoSeam()
{
    QFETCH(QSize, size);
    QFETCH(playback::Quality, quality);
    const playback::LoadResult loaded = playback::Movie::load(comparison::abuttingTiles());
    QVERIFY2(loaded.movie, loaded.movie ? "" : qPrintable(playback::failureText(*loaded.failure)));
    playback::Player player(loaded.movie);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    player.render(image, quality);

    // The dark row of tiles spans the stage's width from 10 to 30 stage pixels down.
    const QTransform toImage = playback::stageToImage(QRectF(0, 0, 80 * 20, 60 * 20), size);
    const QRectF row = toImage.mapRect(QRectF(0, 10 * 20, 80 * 20, 20 * 20));
    const int y = int(row.center().y());
    int seam = -1;
    for (int x = int(std::ceil(row.left())) + 1; x < int(std::floor(row.right())) - 1 && seam < 0; ++x) {
        if (image.pixel(x, y) != qRgb(20, 40, 60))
            seam = x;
    }
    QCOMPARE(seam, -1);
}

QTEST_MAIN(tst_EngineCompare)
#include "tst_enginecompare.moc"
