#include "media/yuvconversion.h"

#include <QTest>

#include <vector>

namespace {

// A picture of one luma value per pixel and one colour sample per two by two pixels.
struct Picture
{
    int width;
    int height;
    std::vector<uint8_t> y;
    std::vector<uint8_t> u;
    std::vector<uint8_t> v;

    media::YuvPlanes planes() const
    {
        const int chromaWidth = (width + 1) / 2;
        return {{y.data(), u.data(), v.data()}, {width, chromaWidth, chromaWidth}};
    }
};

Picture flat(int width, int height, uint8_t y, uint8_t u, uint8_t v)
{
    const size_t chroma = size_t((width + 1) / 2) * size_t((height + 1) / 2);
    return {width, height, std::vector<uint8_t>(size_t(width) * size_t(height), y), std::vector<uint8_t>(chroma, u),
            std::vector<uint8_t>(chroma, v)};
}

QImage converted(const Picture &picture)
{
    QImage image(picture.width, picture.height, QImage::Format_RGB32);
    image.fill(Qt::black);
    media::convertYuvRows(picture.planes(), image, 0, picture.height);
    return image;
}

} // namespace

class tst_YuvConversion : public QObject
{
    Q_OBJECT

private slots:
    void levelsAreFlashs_data()
    {
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("u");
        QTest::addColumn<int>("v");
        QTest::addColumn<QRgb>("expected");
        // Studio range: luma 16 to 235 and colour 16 to 240 are the whole range, beyond it clamped.
        QTest::newRow("black") << 16 << 128 << 128 << qRgb(0, 0, 0);
        QTest::newRow("below black") << 0 << 128 << 128 << qRgb(0, 0, 0);
        QTest::newRow("nearly black") << 17 << 128 << 128 << qRgb(1, 1, 1);
        QTest::newRow("white") << 235 << 128 << 128 << qRgb(255, 255, 255);
        QTest::newRow("above white") << 255 << 128 << 128 << qRgb(255, 255, 255);
        QTest::newRow("nearly white") << 234 << 128 << 128 << qRgb(254, 254, 254);
        // Halfway between is 125.5: rounded to the nearest level on either side.
        QTest::newRow("grey below the middle") << 125 << 128 << 128 << qRgb(127, 127, 127);
        QTest::newRow("grey above the middle") << 126 << 128 << 128 << qRgb(128, 128, 128);
        // 180.48: a 12.4 fixed-point table holds 180.5 and rounds it up.
        QTest::newRow("grey just below a half") << 171 << 128 << 128 << qRgb(180, 180, 180);
        // Red from V is 95.499 with Flash's factor, 95.5005 with BT.601's exact one.
        QTest::newRow("red on the rounding edge") << 24 << 128 << 182 << qRgb(95, 0, 9);
        QTest::newRow("red") << 81 << 90 << 240 << qRgb(254, 0, 0);
        QTest::newRow("green") << 145 << 54 << 34 << qRgb(0, 255, 1);
        QTest::newRow("blue") << 41 << 240 << 110 << qRgb(0, 0, 255);
    }

    void levelsAreFlashs()
    {
        QFETCH(int, y);
        QFETCH(int, u);
        QFETCH(int, v);
        QFETCH(QRgb, expected);
        const QImage image = converted(flat(1, 1, uint8_t(y), uint8_t(u), uint8_t(v)));
        QCOMPARE(image.pixel(0, 0), expected);
    }

    // Flash does not interpolate the colour: every pixel of a two by two block takes its sample,
    // the last column and row of an odd size too.
    void eachColourSampleCoversItsBlock()
    {
        Picture picture = flat(3, 3, 81, 128, 128);
        picture.u = {90, 54, 90, 54};
        picture.v = {240, 34, 240, 34};
        picture.y = {81, 81, 145, 81, 81, 145, 81, 81, 145};
        const QImage image = converted(picture);
        for (int y = 0; y < 3; ++y) {
            QCOMPARE(image.pixel(0, y), qRgb(254, 0, 0));
            QCOMPARE(image.pixel(1, y), qRgb(254, 0, 0));
            QCOMPARE(image.pixel(2, y), qRgb(0, 255, 1));
        }
    }

    void onlyTheGivenRowsAreWritten()
    {
        const Picture picture = flat(4, 6, 235, 128, 128);
        QImage image(4, 6, QImage::Format_RGB32);
        image.fill(Qt::black);
        media::convertYuvRows(picture.planes(), image, 2, 4);
        for (int y = 0; y < 6; ++y)
            QCOMPARE(image.pixel(3, y), y >= 2 && y < 4 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
        // Rows outside the picture are left alone.
        media::convertYuvRows(picture.planes(), image, -3, 100);
        QCOMPARE(image.pixel(0, 0), qRgb(255, 255, 255));
        QCOMPARE(image.pixel(0, 5), qRgb(255, 255, 255));
    }
};

QTEST_GUILESS_MAIN(tst_YuvConversion)
#include "tst_yuvconversion.moc"
