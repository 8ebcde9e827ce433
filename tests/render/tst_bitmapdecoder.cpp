/*
 * Checks how lossless, JPEG, PNG and GIF data is turned into a QImage. The lossless cases spell
 * out the uncompressed rows, deflate them and compare the decoded words one by one. The JPEG cases
 * encode a small two-colour picture, rearrange its bytes and compare the result with Qt's own
 * decoding of the untouched file. Data that has to be refused is expected to give a null image. A
 * slot ending in _data fills the rows for the test of the same name.
 */
#include "render/bitmapdecoder.h"
#include "tests/render/renderfixtures.h"

#include <QBuffer>
#include <QtTest>

using Pixels = QList<QRgb>;

namespace {

QImage decode(int format, bool alpha, int width, int height, int tableSize, const QByteArray &raw)
{
    // The compressed bytes need a name here because the record only refers to them while it is
    // decoded.
    const QByteArray zlib = fixtures::zlib(raw);
    return render::decodeLossless(fixtures::lossless(format, alpha, width, height, tableSize, zlib));
}

// The premultiplied words as stored, row by row.
Pixels storedPixels(const QImage &image)
{
    // A null image has no rows and gives an empty list, which then differs from a non-empty
    // expected one.
    Pixels pixels;
    for (int y = 0; y < image.height(); ++y) {
        // Reading the line as QRgb words holds only for 32-bit formats. Taking width() words
        // leaves out whatever follows the last pixel of the line.
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        pixels.append(Pixels(line, line + image.width()));
    }
    return pixels;
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

QImage testPicture()
{
    // The colour changes at row 8, which is also a border between JPEG's 8 by 8 blocks.
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(qRgb(200, 40, 40));
    for (int y = 8; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image.setPixel(x, y, qRgb(30, 60, 220));
    return image;
}

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // Quality 100 keeps the JPEG loss small; PNG is lossless at each setting.
    image.save(&buffer, format, 100);
    return data;
}

// Splits a JPEG as DefineBits stores it: the tables (SOI, segments before the frame, EOI) apart
// from the image (SOI, then the frame onwards).
std::pair<QByteArray, QByteArray> splitJpeg(const QByteArray &jpeg)
{
    // Starts behind the two-byte SOI. A segment's big-endian length counts its own two bytes but
    // not the marker, so an APP0 segment of length 16 at offset 2 leads to offset 20. The walk
    // needs a baseline frame (marker 0xC0) to stop at.
    qsizetype pos = 2;
    while (quint8(jpeg[pos + 1]) != 0xC0)
        pos += 2 + ((quint8(jpeg[pos + 2]) << 8) | quint8(jpeg[pos + 3]));
    // The cut removes the end of one part and the start of the other, so an EOI and an SOI are
    // added to make each a stream of its own.
    return {jpeg.left(pos) + bytes({0xFF, 0xD9}), bytes({0xFF, 0xD8}) + jpeg.mid(pos)};
}

bool samePicture(const QImage &a, const QImage &b)
{
    // Null images count as different, so a failed decode cannot pass by matching a failed
    // reference.
    if (a.size() != b.size() || a.isNull())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (qAbs(qRed(a.pixel(x, y)) - qRed(b.pixel(x, y))) > 2 || qAlpha(a.pixel(x, y)) != qAlpha(b.pixel(x, y)))
                return false;
    return true;
}

} // namespace

class tst_BitmapDecoder : public QObject
{
    Q_OBJECT

private slots:
    void rgb15ChannelsExpandToEightBits_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("expanded");
        // Five bits become eight by repeating the top three bits at the bottom: 15 gives 15 * 8 +
        // 3 = 123, and 31 gives 248 + 7 = 255, so full intensity stays full.
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("1") << 1 << 8;
        QTest::newRow("15") << 15 << 123;
        QTest::newRow("16") << 16 << 132;
        QTest::newRow("30") << 30 << 247;
        QTest::newRow("31") << 31 << 255;
    }
    void rgb15ChannelsExpandToEightBits()
    {
        QFETCH(int, value);
        QFETCH(int, expanded);
        const int word = (value << 10) | (value << 5) | value;

        // The word is stored high byte first, 16 giving 0x42 0x10, and two zeros pad the two-byte
        // row to four.
        const QImage image = decode(4, false, 1, 1, 0, bytes({word >> 8, word & 0xFF, 0, 0}));

        QCOMPARE(image.pixel(0, 0), qRgb(expanded, expanded, expanded));
    }

    void losslessPixels_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("alpha");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("tableSize");
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<Pixels>("expected"); // premultiplied, as stored

        // Two RGB table entries come first, then rows of three indices and a pad byte. The pad
        // value 99 lies outside the table, so reading it as a pixel would show up as a wrong
        // colour.
        QTest::newRow("colour-mapped rows padded to 32 bits")
            << 3 << false << 3 << 2 << 2 << bytes({10, 20, 30, 40, 50, 60, /* rows */ 0, 1, 0, 99, 1, 1, 0, 99})
            << Pixels{qRgb(10, 20, 30), qRgb(40, 50, 60), qRgb(10, 20, 30),
                      qRgb(40, 50, 60), qRgb(40, 50, 60), qRgb(10, 20, 30)};
        QTest::newRow("colour-mapped index beyond the table is black")
            << 3 << false << 1 << 1 << 1 << bytes({10, 20, 30, 5, 0, 0, 0}) << Pixels{qRgb(0, 0, 0)};
        // Table entries store alpha last, while the 32-bit pixels of format 5 store it first.
        QTest::newRow("colour-mapped RGBA, premultiplied entries")
            << 3 << true << 2 << 1 << 2 << bytes({0x40, 0x20, 0x10, 0x80, 0, 0, 0, 0, /* row */ 0, 1, 0, 0})
            << Pixels{qRgba(0x40, 0x20, 0x10, 0x80), qRgba(0, 0, 0, 0)};
        QTest::newRow("colour-mapped RGBA index beyond the table is transparent")
            << 3 << true << 1 << 1 << 1 << bytes({1, 2, 3, 255, 9, 0, 0, 0}) << Pixels{qRgba(0, 0, 0, 0)};
        // One pixel takes two bytes, so the 0xEE bytes are padding. 0x7C00 has just the five red
        // bits set and 0x001F just the blue ones.
        QTest::newRow("RGB15 odd width padded to 32 bits")
            << 4 << false << 1 << 2 << 0 << bytes({0x7C, 0x00, 0xEE, 0xEE, 0x00, 0x1F, 0xEE, 0xEE})
            << Pixels{qRgb(255, 0, 0), qRgb(0, 0, 255)};
        QTest::newRow("RGB24 ignores the pad byte")
            << 5 << false << 2 << 1 << 0 << bytes({0x00, 1, 2, 3, 0x55, 4, 5, 6})
            << Pixels{qRgb(1, 2, 3), qRgb(4, 5, 6)};
        QTest::newRow("premultiplied ARGB kept as stored")
            << 5 << true << 2 << 1 << 0 << bytes({0x80, 0x40, 0x20, 0x10, 0, 0, 0, 0})
            << Pixels{qRgba(0x40, 0x20, 0x10, 0x80), qRgba(0, 0, 0, 0)};
        // The bytes are alpha, red, green, blue. Red 0xFF and blue 0x20 come down to the alpha of
        // 0x10, while green 0x08 is already below it and stays.
        QTest::newRow("a colour above its alpha is clamped")
            << 5 << true << 1 << 1 << 0 << bytes({0x10, 0xFF, 0x08, 0x20}) << Pixels{qRgba(0x10, 0x08, 0x10, 0x10)};
        QTest::newRow("RGB15 in the alpha variant is opaque")
            << 4 << true << 2 << 1 << 0 << bytes({0x03, 0xE0, 0x7F, 0xFF})
            << Pixels{qRgb(0, 255, 0), qRgb(255, 255, 255)};
    }
    void losslessPixels()
    {
        QFETCH(int, format);
        QFETCH(bool, alpha);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, tableSize);
        QFETCH(QByteArray, raw);
        QFETCH(Pixels, expected);

        const QImage image = decode(format, alpha, width, height, tableSize, raw);

        // The format is checked first because storedPixels reads the lines as 32-bit words.
        QCOMPARE(image.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(storedPixels(image), expected);
    }

    void refusedLosslessDataGivesNoImage_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QByteArray>("zlib");

        // Sixteen bytes are exactly enough for a 2 by 2 picture at four bytes a pixel, so the 2 by
        // 2 row with an unknown format is not short of data.
        const QByteArray fourPixels = fixtures::zlib(QByteArray(16, '\x7F'));
        QTest::newRow("wider than Flash accepts") << 5 << 8192 << 1 << fourPixels;
        QTest::newRow("more pixels than Flash accepts") << 5 << 8000 << 8000 << fourPixels;
        QTest::newRow("no width") << 5 << 0 << 4 << fourPixels;
        // A 4 by 2 picture needs 32 bytes and the stream unpacks to 16.
        QTest::newRow("pixel data shorter than the rows") << 5 << 4 << 2 << fourPixels;
        QTest::newRow("not zlib data") << 5 << 2 << 2 << QByteArray(40, '\x55');
        QTest::newRow("a zlib stream cut short")
            << 5 << 2 << 2 << fixtures::zlib(bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16})).left(8);
        QTest::newRow("an unknown format") << 7 << 2 << 2 << fourPixels;
        QTest::newRow("no data") << 5 << 2 << 2 << QByteArray();
    }
    void refusedLosslessDataGivesNoImage()
    {
        QFETCH(int, format);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QByteArray, zlib);

        QVERIFY(render::decodeLossless(fixtures::lossless(format, true, width, height, 0, zlib)).isNull());
    }

    void jpegVariantsDecodeToThePicture_data()
    {
        QTest::addColumn<QByteArray>("tables");
        QTest::addColumn<QByteArray>("data");

        const QByteArray jpeg = encoded(testPicture(), "JPEG");
        const auto [tables, image] = splitJpeg(jpeg);
        QTest::newRow("complete JPEG") << QByteArray() << jpeg;
        // The data now begins with an end and a start marker, and the JPEG's own start marker
        // follows four bytes in.
        QTest::newRow("erroneous end and start markers first")
            << QByteArray() << bytes({0xFF, 0xD9, 0xFF, 0xD8}) + jpeg;
        QTest::newRow("tables glued to the image") << tables << image;
        QTest::newRow("empty tables record") << bytes({0xFF, 0xD8, 0xFF, 0xD9}) << jpeg;
        // The last two bytes of the file are its end marker.
        QTest::newRow("end marker missing") << QByteArray() << jpeg.chopped(2);
    }
    void jpegVariantsDecodeToThePicture()
    {
        QFETCH(QByteArray, tables);
        QFETCH(QByteArray, data);
        // The reference goes through the same lossy encoding, so only differences between the
        // decoders count, not the JPEG loss itself.
        const QImage reference = QImage::fromData(encoded(testPicture(), "JPEG"));

        const QImage image = render::decodeJpegWithTables(tables, data);

        QCOMPARE(image.format(), QImage::Format_ARGB32_Premultiplied);
        QVERIFY(samePicture(image, reference));
    }

    void jpegAlphaPlaneIsAppliedPremultiplied()
    {
        // The alpha plane has one byte for each of the 256 pixels, without row padding.
        const QByteArray alpha = fixtures::zlib(QByteArray(16 * 16, '\x40'));

        const QImage image = render::decodeEmbeddedImage(encoded(testPicture(), "JPEG"), alpha);

        const QRgb stored = storedPixels(image).first();
        QCOMPARE(qAlpha(stored), 0x40);
        // A premultiplied channel cannot exceed its alpha: red 200 at alpha 64 is stored as about
        // 50.
        QVERIFY(qRed(stored) <= 0x40 && qGreen(stored) <= 0x40 && qBlue(stored) <= 0x40);
    }

    void jpegAlphaPlaneOfTheWrongSizeLeavesItOpaque()
    {
        // Ten bytes cannot cover 256 pixels. The picture is still expected, just without the alpha
        // plane.
        const QByteArray alpha = fixtures::zlib(QByteArray(10, '\x40'));

        const QImage image = render::decodeEmbeddedImage(encoded(testPicture(), "JPEG"), alpha);

        QCOMPARE(qAlpha(image.pixel(0, 0)), 255);
    }

    void pngAndGifDataDecode()
    {
        QImage withAlpha(4, 4, QImage::Format_ARGB32);
        withAlpha.fill(qRgba(0, 255, 0, 128));
        const QImage png = render::decodeEmbeddedImage(encoded(withAlpha, "PNG"));
        QCOMPARE(qAlpha(png.pixel(1, 1)), 128);

        const QByteArray gif = bytes({'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0, 0, 0,  0,
                                      0,   ',', 0,   0,   0,   0,   1, 0, 1, 0, 0,    2, 2, 'D',  1, 0, ';'});
        QCOMPARE(render::decodeEmbeddedImage(gif).pixel(0, 0), qRgb(255, 0, 0));
    }

    void refusedEmbeddedImagesGiveNoImage_data()
    {
        QTest::addColumn<QByteArray>("data");
        QByteArray huge = encoded(testPicture(), "JPEG");
        // Behind the marker come two length bytes and one precision byte, so the height starts at
        // offset 5. 0x23 and 0x28 make 0x2328, which is 9000; the compressed picture itself is
        // unchanged.
        const qsizetype frame = huge.indexOf(bytes({0xFF, 0xC0}));
        huge[frame + 5] = char(0x23); // height 9000
        huge[frame + 6] = char(0x28);
        QTest::newRow("JPEG taller than Flash accepts") << huge;
        QTest::newRow("garbage") << QByteArray(64, 'x');
        QTest::newRow("JPEG start only") << bytes({0xFF, 0xD8});
        QTest::newRow("nothing") << QByteArray();
    }
    void refusedEmbeddedImagesGiveNoImage()
    {
        QFETCH(QByteArray, data);
        QVERIFY(render::decodeEmbeddedImage(data).isNull());
    }
};

// Working with QImage needs no window system, so a core application is enough.
QTEST_GUILESS_MAIN(tst_BitmapDecoder)
#include "tst_bitmapdecoder.moc"
