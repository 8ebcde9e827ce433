// Every real movie of the corpus parses at the tag level and its records decode; prints a census of
// the tags they hold. Skips when the corpus folder is absent.

#include "swf/records.h"
#include "tests/support/swfdecodeall.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <cstdio>

// Builds one test row per movie file, then sends each through parseMovie and decodeEverything, and
// a row passes when neither failure count is above zero. Warnings are only logged. The tag counts
// of passing rows add up in members that outlive the single row, and Qt Test calls cleanupTestCase
// once after the last row, which is when the totals are complete and get printed.
class tst_SwfCorpus : public QObject
{
    Q_OBJECT

private slots:
    void everyMovieParses_data()
    {
        QTest::addColumn<QString>("path");
        const QDir corpus(QStringLiteral(ZAFREL_CORPUS_DIR));
        const QStringList movies = corpus.entryList({QStringLiteral("*.swf")}, QDir::Files, QDir::Name);
        if (movies.isEmpty())
            QSKIP("no corpus movies in " ZAFREL_CORPUS_DIR);
        for (const QString &movie : movies)
            QTest::newRow(qPrintable(movie)) << corpus.filePath(movie);
    }
    void everyMovieParses()
    {
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const swf::Result<swf::Movie> movie = swf::parseMovie(file.readAll());
        QVERIFY2(movie.ok(), movie.ok() ? "" : qPrintable(movie.error().detail));
        for (const swf::Warning &warning : movie->warnings)
            qInfo("warning: %s", qPrintable(warning.detail));
        const swftest::DecodeCensus census = swftest::decodeEverything(*movie);
        QCOMPARE(census.failedRecords, 0);
        QCOMPARE(census.failedScripts, 0);
        // A failed check above returns from the slot, so a failing movie adds nothing to the
        // census.
        for (const auto &[code, count] : census.tagCounts)
            m_census[code] += count;
        ++m_movies;
    }

    void cleanupTestCase()
    {
        // Empty after a skip or when no row passed.
        if (m_census.empty())
            return;
        std::printf("tag census of %d movies:\n", m_movies);
        for (const auto &[code, count] : m_census)
            std::printf("  %5u %-28s %8d\n", unsigned(code), qPrintable(swf::tagName(code)), count);
    }

private:
    // Ordered by key, so the census prints in ascending tag code.
    std::map<quint16, int> m_census;
    int m_movies = 0;
};

QTEST_APPLESS_MAIN(tst_SwfCorpus)
#include "tst_swfcorpus.moc"
