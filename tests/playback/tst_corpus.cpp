#include "playback/movie.h"
#include "playback/player.h"
#include "playback/supporttable.h"
#include "tests/support/picturedifference.h"
#include "tests/support/pictureonly.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <algorithm>

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QPainter steps through a scaled bitmap from where each clipped span starts, so a partial repaint
// samples it a little differently from a full one: up to a sixteenth of the contrast at an edge.
// Anything left behind or missed differs by far more.
constexpr int samplingRounding = 16;

QStringList corpusMovies()
{
    return QDir(QStringLiteral(ZAFREL_CORPUS_DIR)).entryList({QStringLiteral("*.swf")}, QDir::Files, QDir::Name);
}

} // namespace

// Real movies: every one is classified with its reasons, and those the engine takes play a few
// frames without trouble. The pictures of recordings, their sound and scripts left out, play frame
// by frame as a seek shows them, and repainting what changed gives the picture of a full repaint.
class tst_Corpus : public QObject
{
    Q_OBJECT

private slots:
    void movie_data();
    void movie();
    void recordingPicture_data();
    void recordingPicture();
};

void tst_Corpus::movie_data()
{
    QTest::addColumn<QString>("path");
    const QStringList files = corpusMovies();
    if (files.isEmpty())
        QSKIP("no corpus movies in " ZAFREL_CORPUS_DIR);
    for (const QString &file : files)
        QTest::newRow(qPrintable(file)) << QDir(QStringLiteral(ZAFREL_CORPUS_DIR)).filePath(file);
}

void tst_Corpus::movie()
{
    QFETCH(QString, path);
    const QByteArray bytes = readFile(path);
    QVERIFY(!bytes.isEmpty());

    const auto parsed = swf::parseMovie(bytes);
    QVERIFY(parsed);
    const playback::Classification classification = playback::classify(*parsed);
    const playback::LoadResult loaded = playback::Movie::load(bytes);
    QCOMPARE(bool(loaded.movie), classification.playsNatively());
    if (!loaded.movie) {
        QVERIFY(!classification.reasons().isEmpty());
        QVERIFY(loaded.failure);
        QCOMPARE(loaded.failure->kind, playback::EngineFailure::Kind::Unsupported);
        return;
    }
    playback::Player player(loaded.movie);
    QImage image(320, 240, QImage::Format_ARGB32_Premultiplied);
    const int last = std::max(1, loaded.movie->frameCount());
    for (int frame : {1, (last + 1) / 2, last}) {
        player.gotoFrame(frame);
        player.render(image);
        const std::optional<playback::EngineFailure> failure = player.failure();
        QVERIFY2(!failure || failure->kind == playback::EngineFailure::Kind::ScriptHalted,
                 failure ? qPrintable(playback::failureText(*failure)) : "");
    }
}

void tst_Corpus::recordingPicture_data()
{
    QTest::addColumn<QByteArray>("movie");
    if (corpusMovies().isEmpty())
        QSKIP("no corpus movies in " ZAFREL_CORPUS_DIR);
    for (const QString &name : corpusMovies()) {
        const auto parsed = swf::parseMovie(readFile(QDir(QStringLiteral(ZAFREL_CORPUS_DIR)).filePath(name)));
        if (!parsed)
            continue;
        const QByteArray picture = swftest::pictureOnly(*parsed);
        const auto stripped = swf::parseMovie(picture);
        if (stripped && playback::classify(*stripped).playsNatively())
            QTest::newRow(qPrintable(name)) << picture;
    }
}

void tst_Corpus::recordingPicture()
{
    QFETCH(QByteArray, movie);
    const playback::LoadResult loaded = playback::Movie::load(movie);
    QVERIFY2(loaded.movie, loaded.movie ? "" : qPrintable(playback::failureText(*loaded.failure)));

    const QSize size = loaded.movie->stageSize().scaled(512, 512, Qt::KeepAspectRatio);
    playback::Player incremental(loaded.movie);
    playback::Player seeking(loaded.movie);
    QImage persistent(size, QImage::Format_ARGB32_Premultiplied);
    const int frames = std::min(loaded.movie->frameCount(), 400);
    for (int frame = 1; frame <= frames; ++frame) {
        if (frame > 1)
            incremental.advance();
        incremental.render(persistent);
        const std::optional<playback::EngineFailure> failure = incremental.failure();
        QVERIFY2(!failure || failure->kind == playback::EngineFailure::Kind::ScriptHalted,
                 failure ? qPrintable(playback::failureText(*failure)) : "");
        if (frame % 25 != 0 && frame != frames)
            continue;
        seeking.gotoFrame(frame);
        QImage full(size, QImage::Format_ARGB32_Premultiplied);
        seeking.render(full);
        const testsupport::PictureDifference difference =
            testsupport::comparePictures(full, persistent, samplingRounding);
        if (difference.outliers > 0)
            QFAIL(qPrintable(QStringLiteral("frame %1 differs in %2 pixels").arg(frame).arg(difference.outliers)));
    }
}

QTEST_MAIN(tst_Corpus)
#include "tst_corpus.moc"
