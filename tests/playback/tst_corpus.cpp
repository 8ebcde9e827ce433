#include "playback/movie.h"
#include "playback/player.h"
#include "playback/supporttable.h"

#include <QDir>
#include <QFile>
#include <QtTest>

// Real movies: every one is classified with its reasons, and those the engine takes play a few
// frames without trouble.
class tst_Corpus : public QObject
{
    Q_OBJECT

private slots:
    void movie_data();
    void movie();
};

void tst_Corpus::movie_data()
{
    QTest::addColumn<QString>("path");
    const QDir corpus(QStringLiteral(ZAFREL_CORPUS_DIR));
    const QStringList files = corpus.entryList({QStringLiteral("*.swf")}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        QSKIP("no corpus of real movies here");
    for (const QString &file : files)
        QTest::newRow(qPrintable(file)) << corpus.filePath(file);
}

void tst_Corpus::movie()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();

    const auto parsed = swf::parseMovie(bytes);
    QVERIFY(parsed);
    const playback::Classification classification = playback::classify(*parsed);
    const playback::LoadResult loaded = playback::Movie::load(bytes);
    QCOMPARE(bool(loaded.movie), classification.playsNatively());
    if (!loaded.movie) {
        QVERIFY(!classification.reasons().isEmpty());
        QVERIFY(!loaded.error.isEmpty());
        return;
    }
    playback::Player player(loaded.movie);
    QImage image(320, 240, QImage::Format_ARGB32_Premultiplied);
    const int last = std::max(1, loaded.movie->frameCount());
    for (int frame : {1, (last + 1) / 2, last}) {
        player.gotoFrame(frame);
        player.render(image);
        QVERIFY2(!player.hasFailed(), qPrintable(player.failure()));
    }
}

QTEST_MAIN(tst_Corpus)
#include "tst_corpus.moc"
