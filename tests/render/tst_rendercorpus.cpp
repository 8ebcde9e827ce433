/*
 * Runs each movie of a folder through the parser and the character loader, one test row per file.
 * A recursive walk loads the tags into one library and takes a census of damaged definitions and
 * bitmap ids. After the walk the census must show no damage, and each noted bitmap must decode to
 * an image.
 */
#include "render/characterloader.h"
#include "render/painter.h"

#include "swf/movie.h"

#include <QDir>
#include <QtTest>

// Real movies, when the corpus folder is there: every drawable definition loads and every bitmap
// decodes. (Declared shape bounds are no check: one recorder writes them with too few bits.)
class tst_RenderCorpus : public QObject
{
    Q_OBJECT

    struct Census
    {
        int damaged = 0;
        QList<quint16> bitmaps;
    };

    void visit(render::CharacterLibrary &library, const std::vector<swf::Tag> &tags, Census &census)
    {
        for (const swf::Tag &tag : tags) {
            const render::LoadResult result = render::loadCharacter(library, tag);
            if (result == render::LoadResult::Damaged)
                ++census.damaged;
            if (result == render::LoadResult::Added) {
                // A definition's body starts with its id, low byte first: 0x34 0x12 gives 0x1234.
                // The quint8 casts keep bytes above 0x7F from being sign-extended into the high
                // half.
                const quint16 id = tag.body.size() >= 2 ? quint16(quint8(tag.body[0]) | quint8(tag.body[1]) << 8) : 0;
                if (library.kind(id) == render::CharacterKind::Bitmap)
                    census.bitmaps << id;
            }
            // Nested tags go into the same library and census, so damage inside a child counts
            // against the movie.
            visit(library, tag.children, census);
        }
    }

private slots:
    void everyDrawableDefinitionLoadsAndDecodes_data()
    {
        QTest::addColumn<QString>("file");
        const QDir corpus(QStringLiteral(ZAFREL_CORPUS_DIR));
        const QStringList movies = corpus.entryList({QStringLiteral("*.swf")}, QDir::Files);
        // Skipping here, in the data function, skips the whole test, while the skip for a refused
        // movie ends just that row.
        if (movies.isEmpty())
            QSKIP("no corpus movies in " ZAFREL_CORPUS_DIR);
        for (const QString &movie : movies)
            QTest::newRow(qPrintable(movie)) << corpus.filePath(movie);
    }
    void everyDrawableDefinitionLoadsAndDecodes()
    {
        QFETCH(QString, file);
        QFile input(file);
        QVERIFY(input.open(QIODevice::ReadOnly));
        const QByteArray data = input.readAll();
        const swf::Result<swf::Movie> movie = swf::parseMovie(data);
        if (!movie)
            QSKIP("the format layer refuses this movie");
        render::CharacterLibrary library;
        Census census;

        visit(library, movie->tags, census);

        QCOMPARE(census.damaged, 0);
        for (const quint16 id : census.bitmaps)
            QVERIFY2(!library.bitmaps().image(id).isNull(), qPrintable(QString::number(id)));
    }
};

QTEST_MAIN(tst_RenderCorpus)
#include "tst_rendercorpus.moc"
