/*
 * Builds small lending movies and one that imports from them, then checks whether Movie::load()
 * plays the import, plays without it or refuses the movie. initTestCase() writes the lenders into
 * a course folder first, and that folder is handed to each load. The importing movie is kept in
 * memory and draws two squares, red for the import and blue for its own shape. Traced lines show
 * the order of the scripts, and two pixels show which characters arrived with the right ids.
 */
#include "playback/loadbudget.h"
#include "playback/movie.h"
#include "playback/player.h"
#include "swf/bytewriter.h"
#include "swf/moviewriter.h"
#include "tests/playback/moviefixtures.h"
#include "tests/support/actionassembler.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace fixtures;

namespace {

// Both squares are 10 pixels a side, so these places leave 30 pixels between them. The probes
// below sit 5 pixels in, at (15, 25) and (55, 25), away from the softened edges.
constexpr QPoint importedAt{10, 20};
constexpr QPoint ownAt{50, 20};
const QPoint importedPixel = importedAt + QPoint(5, 5);
const QPoint ownPixel = ownAt + QPoint(5, 5);

// Actions of SWF 6, closed by the zero byte that ends an action list.
QByteArray code(const QString &source) { return assembleActions(source, 6) + QByteArray(1, '\0'); }

// One export: a count of 1, the character id and the name.
void exportAs(swf::MovieWriter &movie, quint16 id, const QString &name)
{
    swf::ByteWriter exports;
    exports.u16(1).u16(id).string(name);
    movie.tag(swf::TagCode::ExportAssets, exports.data());
}

// Sprite 1, exported as "cuadro", places the lender's red shape 7: its ids are those the importing
// movie gives its own blue shape and the import, so both must be renumbered. Its init actions trace.
QByteArray lender()
{
    swf::MovieWriter movie = newMovie();
    movie.defineShape(rectangle(7, Qt::red, {10, 10}));
    swf::MovieWriter sprite;
    sprite.placeObject(place(1, 7)).showFrame();
    movie.defineSprite(1, 1, sprite);
    swf::ByteWriter init;
    // The body of a DoInitAction starts with the id of the sprite it belongs to, here 1. On import
    // that id has to be renumbered along with the sprite.
    init.u16(1).bytes(code(R"(push "init"; trace)"));
    movie.tag(swf::TagCode::DoInitAction, init.data());
    exportAs(movie, 1, QStringLiteral("cuadro"));
    return movie.showFrame().movie();
}

// Its exported sprite draws a bitmap fill, whose bitmap id lies inside the shape's bits.
QByteArray bitmapLender()
{
    swf::MovieWriter movie = newMovie();
    // The chain is sprite 1, shape 3, bitmap 2. An import that renumbers just the ids standing
    // plainly in tags would miss the last link, and the row "bitmap fill" expects the movie to be
    // refused.
    defineSolidBitmap(movie, 2, {10, 10}, Qt::red);
    movie.defineShape(bitmapTile(3, 2, {10, 10}));
    swf::MovieWriter sprite;
    sprite.placeObject(place(1, 3)).showFrame();
    movie.defineSprite(1, 1, sprite);
    exportAs(movie, 1, QStringLiteral("cuadro"));
    return movie.showFrame().movie();
}

// Its exported sprite has more frames than a timeline may.
QByteArray longLender()
{
    swf::MovieWriter movie = newMovie();
    swf::MovieWriter sprite;
    // The `<=` makes one frame more than the limit, the smallest sprite that breaks it.
    for (int frame = 0; frame <= playback::LoadBudget::maxFramesPerTimeline; ++frame)
        sprite.showFrame();
    movie.defineSprite(1, 1, sprite);
    exportAs(movie, 1, QStringLiteral("cuadro"));
    return movie.showFrame().movie();
}

// Imports `name` from `url` as character 7, places it and its own blue shape 1, and traces.
QByteArray importingMovie(const QString &url, const QString &name, swf::TagCode importCode)
{
    swf::MovieWriter movie = newMovie();
    swf::ByteWriter import;
    import.string(url);
    // The second form of the tag has two more bytes between the address and the count. Without
    // them the reader would take the count from the wrong place.
    if (importCode == swf::TagCode::ImportAssets2)
        import.u8(1).u8(0);
    import.u16(1).u16(7).string(name);
    movie.tag(importCode, import.data());
    movie.defineShape(rectangle(1, Qt::blue, {10, 10}));
    // Character 7 is defined by the import alone. When the import fails, this placement has
    // nothing to show and the white stage stays visible.
    movie.placeObject(place(1, 7, importedAt));
    movie.placeObject(place(2, 1, ownAt));
    movie.doAction(code(R"(push "frame"; trace; stop)"));
    return movie.showFrame().movie();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write counts as a failure, so a full disk does not pass for a broken movie.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// Characters imported at load from a movie beside the one played.
class tst_MovieImports final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void importIsPlayedOrRefused_data();
    void importIsPlayedOrRefused();
    void importedNameIsAttached();

private:
    QTemporaryDir m_root;
    QString m_course;
};

void tst_MovieImports::initTestCase()
{
    QVERIFY(m_root.isValid());
    m_course = m_root.filePath(QStringLiteral("curso"));
    QVERIFY(QDir().mkpath(m_course));
    QVERIFY(writeFile(m_course + QStringLiteral("/prestamo.swf"), lender()));
    QVERIFY(writeFile(m_course + QStringLiteral("/mosaico.swf"), bitmapLender()));
    QVERIFY(writeFile(m_course + QStringLiteral("/largo.swf"), longLender()));
    // The first 40 bytes of a good lender: a file that starts as a movie and ends too early.
    QVERIFY(writeFile(m_course + QStringLiteral("/roto.swf"), lender().first(40)));
    QVERIFY(writeFile(m_course + QStringLiteral("/texto.swf"), "no es una película"));
    // Beside the course folder: never read.
    QVERIFY(writeFile(m_root.filePath(QStringLiteral("prestamo.swf")), lender()));
}

void tst_MovieImports::importIsPlayedOrRefused_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("name");
    QTest::addColumn<swf::TagCode>("importCode");
    QTest::addColumn<bool>("native");
    QTest::addColumn<bool>("imported");

    // `native` says whether the movie loads at all, `imported` whether the red square then
    // appears. The second is true only in rows where the first is.
    const auto row = [](const char *title, const char *url, const char *name, swf::TagCode code, bool native,
                        bool imported) {
        QTest::newRow(title) << QString::fromUtf8(url) << QString::fromUtf8(name) << code << native << imported;
    };
    using swf::TagCode;
    row("present", "prestamo.swf", "cuadro", TagCode::ImportAssets, true, true);
    row("present, second tag", "prestamo.swf", "cuadro", TagCode::ImportAssets2, true, true);
    row("query dropped", "prestamo.swf?v=2", "cuadro", TagCode::ImportAssets, true, true);
    // From here four imports fail inside the folder: no file, a cut file, no movie, no such name.
    // Each costs the movie its import but does not stop it from playing.
    row("missing", "no-existe.swf", "cuadro", TagCode::ImportAssets, true, false);
    row("truncated", "roto.swf", "cuadro", TagCode::ImportAssets, true, false);
    row("not a movie", "texto.swf", "cuadro", TagCode::ImportAssets, true, false);
    row("name not exported", "prestamo.swf", "circulo", TagCode::ImportAssets, true, false);
    // Addresses that leave the folder refuse the whole movie. A good prestamo.swf does lie in the
    // parent folder, so following the path would succeed and the row would fail.
    row("parent folder", "../prestamo.swf", "cuadro", TagCode::ImportAssets, false, false);
    row("escaped parent folder", "%2e%2e/prestamo.swf", "cuadro", TagCode::ImportAssets, false, false);
    row("absolute path", "/etc/passwd", "cuadro", TagCode::ImportAssets, false, false);
    row("network", "http://example.com/prestamo.swf", "cuadro", TagCode::ImportAssets, false, false);
    // The last two lenders are sound files, but the import is beyond what the loader renumbers or
    // allows, so the movie is refused instead of being shown without its square.
    row("bitmap fill", "mosaico.swf", "cuadro", TagCode::ImportAssets, false, false);
    row("past the budget", "largo.swf", "cuadro", TagCode::ImportAssets, false, false);
}

void tst_MovieImports::importIsPlayedOrRefused()
{
    QFETCH(QString, url);
    QFETCH(QString, name);
    QFETCH(swf::TagCode, importCode);
    QFETCH(bool, native);
    QFETCH(bool, imported);

    // The folder is passed apart from the bytes, since a movie held in memory has no place of its
    // own to resolve an address from.
    const playback::LoadResult loaded = playback::Movie::load(importingMovie(url, name, importCode), m_course);
    QCOMPARE(bool(loaded.movie), native);
    if (!native)
        return;
    QStringList lines;
    playback::Player player(loaded.movie);
    player.setTraceHandler([&lines](const QString &text) { lines << text; });
    // Plays frame 1 again now that the trace handler is set.
    player.restart();
    // The imported sprite's init actions run before the importing frame's.
    const QStringList expected =
        imported ? QStringList{QStringLiteral("init"), QStringLiteral("frame")} : QStringList{QStringLiteral("frame")};
    QCOMPARE(lines, expected);
    const QImage image = picture(player);
    // Red at the probe shows that the lender's shape 7 was not mistaken for this movie's character
    // 7, and blue below shows that its sprite 1 did not replace this movie's shape 1.
    QCOMPARE(image.pixelColor(importedPixel), imported ? QColor(Qt::red) : QColor(Qt::white));
    QCOMPARE(image.pixelColor(ownPixel), QColor(Qt::blue));
}

void tst_MovieImports::importedNameIsAttached()
{
    const auto loaded = playback::Movie::load(
        importingMovie(QStringLiteral("prestamo.swf"), QStringLiteral("cuadro"), swf::TagCode::ImportAssets), m_course);
    QVERIFY(loaded.movie);
    // The import keeps the id the importing movie chose, 7, and its name joins the exports, which
    // is where a script's attachMovie would look for it.
    QCOMPARE(loaded.movie->exports().at(QStringLiteral("cuadro")), quint16(7));
    QVERIFY(loaded.movie->sprites().contains(7));
}

QTEST_MAIN(tst_MovieImports)
#include "tst_movieimports.moc"
