#include "tests/playback/moviefixtures.h"

#include "player/native/keptload.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A stage of one colour, shown for `frames` frames: more frames, a longer file.
QByteArray movie(int frames)
{
    swf::MovieWriter writer = fixtures::newMovie();
    writer.defineShape(fixtures::rectangle(1, Qt::red, fixtures::stage));
    writer.placeObject(fixtures::place(1, 1));
    for (int frame = 0; frame < frames; ++frame)
        writer.showFrame();
    return writer.movie();
}

bool write(const QString &path, const QByteArray &bytes, const QDateTime &modified)
{
    QFile file(path);
    // Written out before the time is set: a write on closing would change it again.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush() &&
           file.setFileTime(modified, QFileDevice::FileModificationTime);
}

// What happens to the file, or to the load, between the hover and the click.
enum class Change { Nothing, OtherPath, OtherSize, OtherModification, Forgotten, TakenBefore };

} // namespace

Q_DECLARE_METATYPE(Change)

class tst_KeptLoad final : public QObject
{
    Q_OBJECT

private slots:
    void keptLoadServesThePlayOfTheSameFileOnly_data();
    void keptLoadServesThePlayOfTheSameFileOnly();
};

void tst_KeptLoad::keptLoadServesThePlayOfTheSameFileOnly_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("reused");
    // clang-format off
    QTest::newRow("the same path, size and modification") << Change::Nothing << true;
    QTest::newRow("another path to the same bytes") << Change::OtherPath << false;
    QTest::newRow("another size, the same modification") << Change::OtherSize << false;
    QTest::newRow("another modification, the same bytes") << Change::OtherModification << false;
    QTest::newRow("forgotten when the pointer left") << Change::Forgotten << false;
    QTest::newRow("taken by a play before") << Change::TakenBefore << false;
    // clang-format on
}

void tst_KeptLoad::keptLoadServesThePlayOfTheSameFileOnly()
{
    QFETCH(Change, change);
    QFETCH(bool, reused);
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("leccion.swf"));
    const QDateTime modified = QDateTime::currentDateTime().addDays(-1);
    QVERIFY(write(path, movie(2), modified));

    player::KeptLoad kept;
    const std::shared_ptr<const playback::Movie> read = kept.keep(path).movie;
    QVERIFY(read);
    QString played = path;
    switch (change) {
    case Change::Nothing:
        break;
    case Change::OtherPath:
        played = folder.filePath(QStringLiteral("copia.swf"));
        QVERIFY(write(played, movie(2), modified));
        break;
    case Change::OtherSize:
        QVERIFY(write(path, movie(3), modified));
        break;
    case Change::OtherModification:
        QVERIFY(write(path, movie(2), modified.addSecs(1)));
        break;
    case Change::Forgotten:
        kept.forget();
        break;
    case Change::TakenBefore:
        kept.take(path);
        break;
    }
    const std::shared_ptr<const playback::Movie> taken = kept.take(played).movie;
    QVERIFY(taken);
    QCOMPARE(taken == read, reused);
    // A movie read again is the file as it is now.
    QCOMPARE(taken->frameCount(), change == Change::OtherSize ? 3 : 2);
}

QTEST_GUILESS_MAIN(tst_KeptLoad)

#include "tst_keptload.moc"
