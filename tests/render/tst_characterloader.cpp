/*
 * Builds small movies in memory, parses them back and hands their tags to loadCharacter, which
 * fills a CharacterLibrary and reports a result for each tag. The first test then draws the loaded
 * shape and compares pixels, so it covers the path from file bytes to picture. The second passes
 * in a shape that is cut short and checks that nothing is stored under its id.
 */
#include "render/characterloader.h"
#include "render/painter.h"
#include "swf/moviewriter.h"
#include "tests/render/renderfixtures.h"

#include <QtTest>

namespace {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

swf::DefineBitsLossless bitmapRecord(quint16 id, int version, swf::LosslessFormat format, int tableSize)
{
    swf::DefineBitsLossless bits;
    bits.id = id;
    bits.version = version;
    bits.format = format;
    bits.width = 2;
    bits.height = 2;
    bits.colorTableSize = tableSize;
    return bits;
}

// A screen recording's frame: an RGB15 tile and a colour-mapped RGBA tile sharing one shape.
QByteArray recordingMovie()
{
    swf::MovieWriter writer;
    writer.setBackgroundColor({255, 255, 255, 255});
    // RGB15 pixels are two bytes, high byte first, with five bits a channel: 0x7C00 is red, 0x03E0
    // green, 0x001F blue. Two of them fill a four-byte row, so no padding is needed.
    writer.defineBitsLossless(bitmapRecord(1, 1, swf::LosslessFormat::Rgb15, 0),
                              bytes({0x7C, 0x00, 0x03, 0xE0, 0x00, 0x1F, 0x7F, 0xFF}));
    // The two RGBA table entries come first, their colours already multiplied by alpha. The index
    // rows are padded to four bytes, so 0, 1, 0, 0 holds two pixels.
    writer.defineBitsLossless(
        bitmapRecord(2, 2, swf::LosslessFormat::ColorMapped8, 2),
        bytes({0x80, 0x00, 0x00, 0x80, 0x10, 0x20, 0x30, 0xFF, /* rows */ 0, 1, 0, 0, 1, 0, 0, 0}));
    const auto type = swf::FillType::NonSmoothedClippedBitmap;
    writer.defineShape(fixtures::shape(3, {fixtures::bitmapFill(1, type, 0, 0), fixtures::bitmapFill(2, type, 40, 0)},
                                       fixtures::tileGrid(2, 1, 40)));
    writer.showFrame();
    return writer.movie(swf::Compression::Zlib);
}

} // namespace

class tst_CharacterLoader : public QObject
{
    Q_OBJECT

private slots:
    void aRecordedFrameDrawsItsTilesPixelForPixel()
    {
        const QByteArray file = recordingMovie();
        const swf::Result<swf::Movie> movie = swf::parseMovie(file);
        QVERIFY(movie.ok());
        render::CharacterLibrary library;
        QList<render::LoadResult> results;
        for (const swf::Tag &tag : movie->tags)
            results << render::loadCharacter(library, tag);

        QImage image(4, 2, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // A pixel is 20 twips, so a scale of 0.05 makes the 80 by 40 twip shape fill the 4 by 2
        // image.
        render::Painter(library).draw(painter, 3, QTransform::fromScale(0.05, 0.05));
        painter.end();

        using R = render::LoadResult;
        QCOMPARE(results, (QList<R>{R::NotDrawable, R::Added, R::Added, R::Added, R::NotDrawable, R::NotDrawable}));
        QCOMPARE(library.kind(3), render::CharacterKind::Shape);
        // QImage::pixel returns the stored value for this format, so the half-transparent red is
        // expected in premultiplied form.
        const QList<QRgb> expected{qRgb(255, 0, 0),        qRgb(0, 255, 0),        qRgba(0x80, 0, 0, 0x80),
                                   qRgb(0x10, 0x20, 0x30), qRgb(0, 0, 255),        qRgb(255, 255, 255),
                                   qRgb(0x10, 0x20, 0x30), qRgba(0x80, 0, 0, 0x80)};
        for (int i = 0; i < 8; ++i)
            QCOMPARE(image.pixel(i % 4, i / 4), expected[i]);
    }

    void aDamagedDefinitionAddsNothing()
    {
        swf::MovieWriter writer;
        writer.defineShape(
            fixtures::shape(3, {fixtures::solidFill({1, 2, 3, 255})}, fixtures::rectangle(0, 0, 40, 40, 1)));
        const QByteArray whole = writer.tagStream();
        swf::MovieWriter cut;
        // Skips two bytes, the size of a short tag header, and keeps twelve bytes of the body. The
        // new tag states its own length correctly, so parsing succeeds and only the shape inside
        // ends early.
        cut.tag(swf::TagCode::DefineShape3, QByteArrayView(whole).sliced(2, 12));
        const QByteArray file = cut.movie();
        const swf::Result<swf::Movie> movie = swf::parseMovie(file);
        QVERIFY(movie.ok());
        render::CharacterLibrary library;

        QCOMPARE(render::loadCharacter(library, movie->tags.front()), render::LoadResult::Damaged);
        QCOMPARE(library.kind(3), render::CharacterKind::None);
    }
};

QTEST_MAIN(tst_CharacterLoader)
#include "tst_characterloader.moc"
