/*
 * Draws small hand-built characters through render::Painter and checks the resulting pixels. Each
 * test fills a CharacterLibrary from fixtures, renders one character onto a transparent canvas and
 * probes chosen points, so an alpha of 0 means that nothing was painted there. Shapes are given in
 * twips and probes in pixels; the usual transform maps 20 twips to one pixel, so dividing a shape
 * coordinate by 20 gives the column or row to look at. Bitmap bytes are kept beside the library
 * because decoding may come after the bitmap was added.
 */
#include "render/painter.h"
#include "tests/render/renderfixtures.h"

#include <QtTest>

using fixtures::styleChange;

namespace {

constexpr qreal twip = 1.0 / 20;

QImage canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The defaults leave the character at ratio 0 and High quality, so a test names just the settings
// it is about. A new Painter is made for each call, which means that no setting carries over from
// one draw to the next; the library is the only state that does.
QImage draw(render::CharacterLibrary &library, quint16 id, QSize size, const QTransform &world,
            const render::ColorTransform &colors = {}, quint16 ratio = 0,
            render::Quality quality = render::Quality::High)
{
    QImage image = canvas(size.width(), size.height());
    QPainter painter(&image);
    render::Painter renderer(library);
    renderer.setQuality(quality);
    renderer.draw(painter, id, world, colors, ratio);
    return image;
}

// Maps twips to pixels. The offset is added after the scaling, so dx and dy are whole pixels
// whatever the scale: pixels(10, 0) takes x = 200 twips to 200 / 20 + 10 = 20.
QTransform pixels(qreal dx = 0, qreal dy = 0, qreal scale = 1)
{
    return QTransform(scale * twip, 0, 0, scale * twip, dx, dy);
}

// Two-by-two picture: red, green / blue, white.
QImage quad()
{
    QImage image(2, 2, QImage::Format_ARGB32_Premultiplied);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(1, 0, qRgb(0, 255, 0));
    image.setPixel(0, 1, qRgb(0, 0, 255));
    image.setPixel(1, 1, qRgb(255, 255, 255));
    return image;
}

// Fills an opaque square in which neighbours differ, so a picture shifted by one pixel fails an
// exact comparison. With seed 1 the pixel at (1, 0) is (38, 3, 1); with seed 90 the one at (0, 0)
// is (90, 14, 90), which tells two tiles apart.
QImage pattern(int size, int seed)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            image.setPixel(x, y, qRgb((x * 37 + seed) % 256, (y * 53 + seed * 3) % 256, (x * y + seed) % 256));
    return image;
}

// Holds the bitmap records' bytes as long as the library may decode them.
struct Bitmaps
{
    // A list, because its elements stay where they are when more are added; a vector could move
    // the byte arrays that earlier records were built on.
    std::list<QByteArray> storage;
    void add(render::CharacterLibrary &library, quint16 id, const QImage &image)
    {
        library.addBitmap(fixtures::losslessRgb32(id, image, storage.emplace_back()));
    }
};

// Alpha is compared like the colour channels and the tolerance is inclusive. The values are taken
// as they are, so a caller that reads a translucent pixel from a premultiplied image has to
// premultiply its expected colour as well.
bool near(QRgb a, QRgb b, int tolerance)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
           qAbs(qBlue(a) - qBlue(b)) <= tolerance && qAbs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

// Places the gradient so that it runs between two pixel columns. A SWF gradient square is 32768
// units wide with its origin in the middle, so the scale is the span in twips over 32768 and the
// translation is the midpoint. For 50 to 150 that is 2000 / 32768 and x = 2000 twips, pixel 100.
// The y of 100 twips puts the centre at pixel 5, which matters to radial gradients.
swf::Matrix gradientSpan(qreal fromPixel, qreal toPixel)
{
    const double scale = (toPixel - fromPixel) * 20 / 32768;
    return {scale, 0, 0, scale, qint32((fromPixel + toPixel) * 10), 100};
}

const std::vector<swf::GradientRecord> redToBlue{{0, {255, 0, 0, 255}}, {255, {0, 0, 255, 255}}};

// Makes a font whose only glyph is a square as wide and high as the em, standing on the baseline,
// with negative y pointing up. DefineFont3 coordinates are 20 times finer, so version 3 uses 20480
// units where version 2 uses 1024, and both must come out the same size.
swf::DefineFont squareFont(int version)
{
    const qint32 unit = version == 3 ? 20 : 1;
    swf::Shape glyph;
    glyph.records = {styleChange(swf::Point{0, -1024 * unit}, 0, 1), swf::StraightEdge{1024 * unit, 0},
                     swf::StraightEdge{0, 1024 * unit}, swf::StraightEdge{-1024 * unit, 0},
                     swf::StraightEdge{0, -1024 * unit}};
    swf::DefineFont font;
    font.id = 1;
    font.version = version;
    font.glyphs = {glyph};
    return font;
}

// A bar that grows from 100 to 200 pixels in width at a constant height of 20 while it turns from
// red to blue.
swf::DefineMorphShape growingBar()
{
    swf::DefineMorphShape morph;
    morph.id = 30;
    swf::MorphFillStyle fill;
    fill.startColor = {255, 0, 0, 255};
    fill.endColor = {0, 0, 255, 255};
    morph.fills = {fill};
    morph.startShape.records = fixtures::rectangle(0, 0, 2000, 400, 1);
    // The end shape carries edges alone, with no fill or line index; those come from the start
    // shape. Its edges have to pair up with the start's in number and order, since each point is
    // interpolated between the two.
    morph.endShape.records = {styleChange(swf::Point{0, 0}, std::nullopt, std::nullopt), swf::StraightEdge{4000, 0},
                              swf::StraightEdge{0, 400}, swf::StraightEdge{-4000, 0}, swf::StraightEdge{0, -400}};
    return morph;
}

// Measures the thickness of a horizontal stroke at one column. A row counts when its alpha is
// above 128, so a row that is covered by half or less is left out.
int opaqueRowsAt(const QImage &image, int x)
{
    int rows = 0;
    for (int y = 0; y < image.height(); ++y)
        rows += qAlpha(image.pixel(x, y)) > 128;
    return rows;
}

} // namespace

class tst_RenderPainter : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the slot ending in _data first and then the test once for each row, so column
    // names and types here must match the QFETCH lines there. Only the offset between pixels has
    // exact set to false, because resampling then changes the colours.
    void tilesSharingAnEdgeFillItExactly_data()
    {
        QTest::addColumn<int>("fillType");
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<bool>("exact");

        QTest::newRow("smoothed, 1:1") << int(swf::FillType::ClippedBitmap) << QPointF(0, 0) << true;
        QTest::newRow("not smoothed, 1:1") << int(swf::FillType::NonSmoothedClippedBitmap) << QPointF(0, 0) << true;
        QTest::newRow("whole pixel offset") << int(swf::FillType::ClippedBitmap) << QPointF(3, 2) << true;
        QTest::newRow("between pixels") << int(swf::FillType::ClippedBitmap) << QPointF(0.4, 0.3) << false;
    }
    void tilesSharingAnEdgeFillItExactly()
    {
        QFETCH(int, fillType);
        QFETCH(QPointF, offset);
        QFETCH(bool, exact);
        render::CharacterLibrary library;
        Bitmaps bitmaps;
        const QImage left = pattern(8, 1);
        const QImage right = pattern(8, 90);
        bitmaps.add(library, 1, left);
        bitmaps.add(library, 2, right);
        const auto type = swf::FillType(fillType);
        // Each tile is 160 twips, 8 pixels, on a side. The second bitmap's origin is moved by the
        // same 160 twips, so its first column starts right at the shared edge.
        library.addShape(fixtures::shape(10,
                                         {fixtures::bitmapFill(1, type, 0, 0), fixtures::bitmapFill(2, type, 160, 0)},
                                         fixtures::tileGrid(2, 1, 160)));

        const QImage image = draw(library, 10, {24, 16}, pixels(offset.x(), offset.y()));

        if (exact) {
            const QPoint origin = offset.toPoint();
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 16; ++x)
                    QCOMPARE(image.pixel(origin + QPoint(x, y)), x < 8 ? left.pixel(x, y) : right.pixel(x - 8, y));
        } else {
            // No background shows through between the tiles: the columns across the edge are opaque.
            for (int y = 1; y < 8; ++y)
                for (int x = 1; x < 16; ++x)
                    QCOMPARE(qAlpha(image.pixel(x, y)), 255);
        }
    }

    void regionsMeetingBetweenPixelsLeaveNoSeam_data()
    {
        QTest::addColumn<bool>("bitmaps");
        QTest::addColumn<qreal>("rotation");
        QTest::newRow("solid tiles") << false << 0.0;
        QTest::newRow("bitmap tiles") << true << 0.0;
        QTest::newRow("solid tiles turned") << false << 30.0;
        QTest::newRow("bitmap tiles turned") << true << 30.0;
    }
    // Checks an edge that lies inside a pixel. Unturned, it lands at 160 * 0.05 * 1.37 + 6.4 =
    // 17.36, so the left tile covers 0.36 of column 17 and the right one 0.64. Blending those two
    // coverages one over the other would reach just 1 - 0.64 * 0.36, about 0.77, and leave a
    // visible seam.
    void regionsMeetingBetweenPixelsLeaveNoSeam()
    {
        QFETCH(bool, bitmaps);
        QFETCH(qreal, rotation);
        render::CharacterLibrary library;
        Bitmaps store;
        store.add(library, 1, pattern(8, 1));
        store.add(library, 2, pattern(8, 90));
        const auto type = swf::FillType::ClippedBitmap;
        std::vector<swf::FillStyle> fills = {fixtures::solidFill({200, 0, 0, 255}),
                                             fixtures::solidFill({0, 0, 200, 255})};
        if (bitmaps)
            fills = {fixtures::bitmapFill(1, type, 0, 0), fixtures::bitmapFill(2, type, 160, 0)};
        library.addShape(fixtures::shape(10, fills, fixtures::tileGrid(2, 1, 160)));
        // Qt applies the left factor first: scale, then turn, then move. The move is thus in
        // pixels and isn't affected by the rotation.
        const QTransform world = QTransform::fromScale(twip * 1.37, twip * 1.37) * QTransform().rotate(rotation) *
                                 QTransform::fromTranslate(6.4, 3.3);

        const QImage image = draw(library, 10, {40, 40}, world);

        // Along the shared edge, inside the tiles, no background shows through.
        const QTransform toShape = world.inverted();
        int checked = 0;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 40; ++x) {
                const QPointF p = toShape.map(QPointF(x + 0.5, y + 0.5));
                // The pixel centre is mapped back into the shape, so one condition serves the
                // turned and the unturned case. The 30 twip margin at top and bottom is about two
                // pixels at this scale, which keeps the antialiased outer edges out of the check.
                if (qAbs(p.x() - 160) < 40 && p.y() > 30 && p.y() < 130) {
                    QCOMPARE(qAlpha(image.pixel(x, y)), 255);
                    ++checked;
                }
            }
        }
        // Guards against a loop that compared nothing, for instance because the shape moved off
        // the canvas. Unturned, 5 columns by 7 rows pass the condition, 35 pixels.
        QVERIFY(checked > 10);
    }

    // Samples are taken at pixel centres, so a column x in the span 50 to 150 has the position (x
    // + 0.5 - 50) / 100. The results can be a few levels off the round numbers listed here, which
    // the tolerance of 4 in the test allows for.
    void gradientsAtKnownPoints_data()
    {
        QTest::addColumn<int>("fillType");
        QTest::addColumn<int>("spread");
        QTest::addColumn<int>("interpolation");
        QTest::addColumn<QPointF>("span");
        QTest::addColumn<int>("x");
        QTest::addColumn<QRgb>("expected");

        const int linear = int(swf::FillType::LinearGradient);
        const int pad = int(swf::SpreadMode::Pad);
        const int reflect = int(swf::SpreadMode::Reflect);
        const int repeat = int(swf::SpreadMode::Repeat);
        const int rgb = int(swf::InterpolationMode::Rgb);
        QTest::newRow("start") << linear << pad << rgb << QPointF(50, 150) << 50 << qRgb(255, 0, 0);
        QTest::newRow("middle") << linear << pad << rgb << QPointF(50, 150) << 100 << qRgb(128, 0, 127);
        QTest::newRow("end") << linear << pad << rgb << QPointF(50, 150) << 149 << qRgb(0, 0, 255);
        QTest::newRow("padded before") << linear << pad << rgb << QPointF(50, 150) << 10 << qRgb(255, 0, 0);
        QTest::newRow("padded after") << linear << pad << rgb << QPointF(50, 150) << 190 << qRgb(0, 0, 255);
        // The span is 50 pixels here, so column 149 is at 99.5 / 50 = 1.99. Reflecting folds that
        // back to 0.01, nearly pure red, where padding would give blue.
        QTest::newRow("reflected back to the start")
            << linear << reflect << rgb << QPointF(50, 100) << 149 << qRgb(255, 0, 0);
        QTest::newRow("reflected halfway") << linear << reflect << rgb << QPointF(50, 100) << 125 << qRgb(128, 0, 127);
        // Column 101 is at 51.5 / 50 = 1.03, and repeating keeps the 0.03, just past the red
        // start.
        QTest::newRow("repeated from the start")
            << linear << repeat << rgb << QPointF(50, 100) << 101 << qRgb(250, 0, 5);
        // Halfway in linear light each channel is at 0.5, which is about 188 once encoded as sRGB;
        // mixing the encoded values would give 128.
        QTest::newRow("linear RGB middle")
            << linear << pad << int(swf::InterpolationMode::LinearRgb) << QPointF(50, 150) << 100 << qRgb(188, 0, 188);
        // For radial fills the span is the diameter: 50 to 150 means a centre at 100 and a radius
        // of 50, so the rim is reached at column 150.
        QTest::newRow("radial centre") << int(swf::FillType::RadialGradient) << pad << rgb << QPointF(50, 150) << 100
                                       << qRgb(255, 0, 0);
        QTest::newRow("radial rim") << int(swf::FillType::RadialGradient) << pad << rgb << QPointF(50, 150) << 150
                                    << qRgb(0, 0, 255);
        // A focal point of 0.5 lies half a radius right of the centre, at 100 + 25 = 125. Column
        // 125 is half a pixel beyond it and the rim is 25 pixels away, so the position is 0.02.
        QTest::newRow("next to the focal point")
            << int(swf::FillType::FocalRadialGradient) << pad << rgb << QPointF(50, 150) << 125 << qRgb(250, 0, 5);
    }
    void gradientsAtKnownPoints()
    {
        QFETCH(int, fillType);
        QFETCH(int, spread);
        QFETCH(int, interpolation);
        QFETCH(QPointF, span);
        QFETCH(int, x);
        QFETCH(QRgb, expected);
        swf::FillStyle fill = fixtures::gradientFill(swf::FillType(fillType), gradientSpan(span.x(), span.y()),
                                                     redToBlue, swf::SpreadMode(spread));
        fill.gradient.interpolation = swf::InterpolationMode(interpolation);
        // Set for all rows, though it concerns the focal type: the radial centre row still expects
        // red in the middle.
        fill.focalPoint = 0.5;
        render::CharacterLibrary library;
        library.addShape(fixtures::shape(1, {fill}, fixtures::rectangle(0, 0, 4000, 200, 1)));

        const QImage image = draw(library, 1, {200, 10}, pixels());

        QVERIFY2(near(image.pixel(x, 5), expected, 4), qPrintable(QColor(image.pixel(x, 5)).name()));
    }

    // The picture is two pixels wide and high, so at scale 1 a probe at column 5 lies well outside
    // it. Clamping uses the last column, 1, while tiling takes 5 % 2 = 1 and, for column 2, starts
    // over at 0. Edge colours therefore show which rule was used.
    void clippedBitmapsRepeatTheirEdgesAndRepeatingOnesTile_data()
    {
        QTest::addColumn<int>("fillType");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QPoint>("probe");
        QTest::addColumn<QRgb>("expected");

        const int clamped = int(swf::FillType::NonSmoothedClippedBitmap);
        const int tiled = int(swf::FillType::NonSmoothedRepeatingBitmap);
        QTest::newRow("clipped: right edge column continues") << clamped << 1 << QPoint(5, 0) << qRgb(0, 255, 0);
        QTest::newRow("clipped: bottom right corner continues") << clamped << 1 << QPoint(5, 1) << qRgb(255, 255, 255);
        QTest::newRow("repeating: starts again") << tiled << 1 << QPoint(2, 0) << qRgb(255, 0, 0);
        QTest::newRow("repeating: second tile") << tiled << 1 << QPoint(5, 1) << qRgb(255, 255, 255);
        // Smoothing a scaled clipped bitmap must not blend in the opposite edge.
        QTest::newRow("smoothed clipped edge")
            << int(swf::FillType::ClippedBitmap) << 4 << QPoint(7, 0) << qRgb(0, 255, 0);
        QTest::newRow("smoothed clipped outside")
            << int(swf::FillType::ClippedBitmap) << 4 << QPoint(11, 0) << qRgb(0, 255, 0);
    }
    void clippedBitmapsRepeatTheirEdgesAndRepeatingOnesTile()
    {
        QFETCH(int, fillType);
        QFETCH(int, scale);
        QFETCH(QPoint, probe);
        QFETCH(QRgb, expected);
        render::CharacterLibrary library;
        Bitmaps bitmaps;
        bitmaps.add(library, 1, quad());
        library.addShape(fixtures::shape(2, {fixtures::bitmapFill(1, swf::FillType(fillType), 0, 0, 20.0 * scale)},
                                         fixtures::rectangle(0, 0, 240, 160, 1)));

        const QImage image = draw(library, 2, {12, 8}, pixels());

        QVERIFY2(near(image.pixel(probe), expected, 2), qPrintable(QColor(image.pixel(probe)).name()));
    }

    void colourTransformsMultiplyThenAdd_data()
    {
        QTest::addColumn<bool>("bitmap");
        QTest::newRow("solid fill") << false;
        QTest::newRow("bitmap fill") << true;
    }
    void colourTransformsMultiplyThenAdd()
    {
        QFETCH(bool, bitmap);
        render::CharacterLibrary library;
        Bitmaps bitmaps;
        QImage grey(2, 2, QImage::Format_ARGB32_Premultiplied);
        grey.fill(qRgb(100, 100, 100));
        bitmaps.add(library, 1, grey);
        const swf::FillStyle fill = bitmap ? fixtures::bitmapFill(1, swf::FillType::NonSmoothedClippedBitmap, 0, 0)
                                           : fixtures::solidFill({100, 100, 100, 255});
        library.addShape(fixtures::shape(2, {fill}, fixtures::rectangle(0, 0, 40, 40, 1)));
        // Multipliers are in 256ths and the addition follows. A grey of 100 becomes 100 * 128 /
        // 256 + 50 = 100 in red, 100 - 20 = 80 in green and 0 + 30 in blue; alpha 255 is halved to
        // 127.
        const render::ColorTransform colors{{128, 256, 0, 128}, {50, -20, 30, 0}};

        const QImage image = draw(library, 2, {2, 2}, pixels(), colors);

        // The canvas stores premultiplied colours, so the expected value is premultiplied too, to
        // about (50, 40, 15) at alpha 127.
        QVERIFY2(near(image.pixel(1, 1), qPremultiply(qRgba(100, 80, 30, 127)), 1),
                 qPrintable(QColor::fromRgba(image.pixel(1, 1)).name(QColor::HexArgb)));
    }

    void colourTransformsCompose()
    {
        const render::ColorTransform inner{{128, 256, 256, 256}, {10, 0, 0, 0}};
        const render::ColorTransform outer{{256, 256, 256, 128}, {0, 20, 0, 0}};

        // The combined transform must equal applying inner first and outer second: red goes from
        // 200 to 110, green from 100 to 120, blue stays 50 and alpha is halved.
        QCOMPARE(inner.then(outer).apply(QColor(200, 100, 50)), outer.apply(inner.apply(QColor(200, 100, 50))));
    }

    void morphShapesFollowTheRatio_data()
    {
        QTest::addColumn<int>("ratio");
        QTest::addColumn<int>("width");
        QTest::addColumn<QRgb>("color");
        QTest::newRow("start") << 0 << 100 << qRgb(255, 0, 0);
        // The ratio runs to 65535, so 32768 is a hair over half. The width is then 100 + 50
        // pixels, and each of red and blue rounds to 128.
        QTest::newRow("half") << 32768 << 150 << qRgb(128, 0, 128);
        QTest::newRow("end") << 65535 << 200 << qRgb(0, 0, 255);
    }
    void morphShapesFollowTheRatio()
    {
        QFETCH(int, ratio);
        QFETCH(int, width);
        QFETCH(QRgb, color);
        render::CharacterLibrary library;
        library.addMorphShape(growingBar());

        const QImage image = draw(library, 30, {220, 20}, pixels(), {}, quint16(ratio));

        // Probes one column inside the right edge and one beyond it. The column at width itself is
        // left out because the halfway ratio puts the edge slightly past 150 and may tint it.
        QVERIFY(near(image.pixel(width - 1, 10), color, 1));
        QCOMPARE(qAlpha(image.pixel(width + 1, 10)), 0);
    }

    void staticTextDrawsItsGlyphs_data()
    {
        QTest::addColumn<int>("fontVersion");
        QTest::newRow("DefineFont2, 1024 units") << 2;
        QTest::newRow("DefineFont3, 20480 units") << 3;
    }
    void staticTextDrawsItsGlyphs()
    {
        QFETCH(int, fontVersion);
        render::CharacterLibrary library;
        library.addFont(squareFont(fontVersion));
        swf::DefineText text;
        text.id = 5;
        swf::TextRecord record;
        record.fontId = 1;
        record.height = 400;
        record.color = swf::Rgba{0, 200, 0, 255};
        // Offsets, height and advances are in twips: the text starts at x = 5 pixels with its
        // baseline at y = 30. A height of 400 makes the square 20 pixels, so it reaches up to y =
        // 10, and the advance of 500 puts the next one 25 pixels on, leaving a gap from 25 to 30.
        record.xOffset = 100;
        record.yOffset = 600;
        record.glyphs = {{0, 500}, {0, 500}};
        text.records = {record};
        library.addText(text);

        const QImage image = draw(library, 5, {60, 40}, pixels());

        QCOMPARE(image.pixel(10, 20), qRgb(0, 200, 0)); // first glyph: 5..25 px across, 10..30 down
        QCOMPARE(image.pixel(40, 20), qRgb(0, 200, 0)); // second glyph from 30 px
        QCOMPARE(qAlpha(image.pixel(27, 20)), 0);
        QCOMPARE(qAlpha(image.pixel(10, 5)), 0);
    }

    // The path must hold both filled tiles and be in device coordinates, since the painter it is
    // set on has no transform. Two tiles of 10 pixels, moved right by 10, cover x from 10 to 30
    // and y from 0 to 10. The probes take one point in each tile, then one to the left, one to the
    // right and one below.
    void clipPathsCoverTheFilledAreas()
    {
        render::CharacterLibrary library;
        library.addShape(fixtures::shape(3, {fixtures::solidFill({0, 0, 0, 255}), fixtures::solidFill({0, 0, 0, 255})},
                                         fixtures::tileGrid(2, 1, 200)));
        // Covers the whole canvas and more, so whatever stays empty was cut away by the clip.
        library.addShape(
            fixtures::shape(4, {fixtures::solidFill({255, 0, 0, 255})}, fixtures::rectangle(0, 0, 2000, 2000, 1)));
        render::Painter renderer(library);

        const QPainterPath clip = renderer.clipPath(3, pixels(10, 0));
        QImage image = canvas(40, 20);
        QPainter painter(&image);
        painter.setClipPath(clip);
        renderer.draw(painter, 4, pixels());
        painter.end();

        QCOMPARE(image.pixel(15, 5), qRgb(255, 0, 0));
        QCOMPARE(image.pixel(25, 5), qRgb(255, 0, 0));
        QCOMPARE(qAlpha(image.pixel(5, 5)), 0);
        QCOMPARE(qAlpha(image.pixel(35, 5)), 0);
        QCOMPARE(qAlpha(image.pixel(15, 15)), 0);
    }

    void qualityTurnsOffAntiAliasingAndSmoothing_data()
    {
        QTest::addColumn<int>("quality");
        QTest::addColumn<bool>("antiAliased");
        QTest::addColumn<bool>("smoothed");
        QTest::newRow("low") << int(render::Quality::Low) << false << false;
        QTest::newRow("medium") << int(render::Quality::Medium) << true << false;
        QTest::newRow("high") << int(render::Quality::High) << true << true;
    }
    void qualityTurnsOffAntiAliasingAndSmoothing()
    {
        QFETCH(int, quality);
        QFETCH(bool, antiAliased);
        QFETCH(bool, smoothed);
        render::CharacterLibrary library;
        Bitmaps bitmaps;
        bitmaps.add(library, 1, quad());
        // 110 twips is 5.5 pixels, so the right edge splits column 5. With antialiasing that
        // column gets a partial alpha, without it either 0 or 255.
        library.addShape(
            fixtures::shape(1, {fixtures::solidFill({0, 0, 0, 255})}, fixtures::rectangle(0, 0, 110, 100, 1)));
        library.addShape(fixtures::shape(2, {fixtures::bitmapFill(1, swf::FillType::RepeatingBitmap, 0, 0, 80)},
                                         fixtures::rectangle(0, 0, 160, 160, 1)));

        const QImage edge = draw(library, 1, {8, 8}, pixels(), {}, 0, render::Quality(quality));
        const QImage scaled = draw(library, 2, {8, 8}, pixels(), {}, 0, render::Quality(quality));

        const int edgeAlpha = qAlpha(edge.pixel(5, 2)); // the edge runs through the middle of column 5
        QCOMPARE(edgeAlpha != 0 && edgeAlpha != 255, antiAliased);
        // Each bitmap pixel is 80 twips, 4 pixels, wide. The centre of column 3 is at 3.5 / 4 =
        // 0.875, between the centres of red at 0.5 and green at 1.5, so smoothing blends the two
        // while the nearest pixel is pure red.
        const QRgb between = scaled.pixel(3, 1); // red next to green
        const bool blended = between != qRgb(255, 0, 0) && between != qRgb(0, 255, 0);
        QCOMPARE(blended, smoothed);
    }

    // Widths are in twips: 0 and 5 are both under a pixel and have to be widened to one. A width
    // of 40 is two pixels, which a scale of 4 turns into eight unless the line style forbids
    // scaling.
    void strokesKeepOnePixelAndNonScalingWidths_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("scaling");
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<int>("rows");
        QTest::newRow("hairline") << 0 << true << 1.0 << 1;
        QTest::newRow("thinner than a pixel") << 5 << true << 1.0 << 1;
        QTest::newRow("two pixels, scaled by four") << 40 << true << 4.0 << 8;
        QTest::newRow("two pixels, not scaled") << 40 << false << 4.0 << 2;
    }
    void strokesKeepOnePixelAndNonScalingWidths()
    {
        QFETCH(int, width);
        QFETCH(bool, scaling);
        QFETCH(qreal, scale);
        QFETCH(int, rows);
        swf::LineStyle line;
        line.width = quint16(width);
        line.noHScale = line.noVScale = !scaling;
        line.startCap = swf::CapStyle::None;
        render::CharacterLibrary library;
        // At scale 1 the line's y of 110 twips is 5.5, the middle of row 5, so a one-pixel stroke
        // fills that row exactly. At scale 4 it is 22, and strokes of 8 and 2 pixels cover rows 18
        // to 25 and 21 to 22 with no partial rows.
        library.addShape(fixtures::shape(
            1, {}, {styleChange(swf::Point{0, 110}, std::nullopt, std::nullopt, 1), swf::StraightEdge{800, 0}},
            {line}));

        const QImage image = draw(library, 1, {40, 40}, pixels(0, 0, scale));

        QCOMPARE(opaqueRowsAt(image, 20), rows);
    }

    // A one-pixel line on a pixel boundary covers half of the pixels on each side: unsmoothed, Flash
    // takes those above and to the left.
    void unsmoothedStrokesOnABoundaryTakeThePixelsBefore_data()
    {
        QTest::addColumn<bool>("vertical");
        QTest::newRow("horizontal") << false;
        QTest::newRow("vertical") << true;
    }
    void unsmoothedStrokesOnABoundaryTakeThePixelsBefore()
    {
        QFETCH(bool, vertical);
        swf::LineStyle line;
        line.width = 20;
        line.startCap = line.endCap = swf::CapStyle::None;
        // 100 twips is pixel boundary 5, so the one-pixel stroke spans 4.5 to 5.5 and covers half
        // of 4 and half of 5. Only 4 may be painted.
        const swf::Point start = vertical ? swf::Point{100, 0} : swf::Point{0, 100};
        const swf::StraightEdge edge = vertical ? swf::StraightEdge{0, 800} : swf::StraightEdge{800, 0};
        render::CharacterLibrary library;
        library.addShape(fixtures::shape(1, {}, {styleChange(start, std::nullopt, std::nullopt, 1), edge}, {line}));

        const QImage image = draw(library, 1, {40, 40}, pixels(), {}, 0, render::Quality::Low);

        // Reads across the stroke at its middle, so the same two checks serve both directions.
        const auto opaque = [&image, vertical](int across) {
            return qAlpha(vertical ? image.pixel(across, 20) : image.pixel(20, across)) > 128;
        };
        QVERIFY(opaque(4));
        QVERIFY(!opaque(5));
    }

    void capsEndLinesAsAsked_data()
    {
        QTest::addColumn<int>("cap");
        QTest::addColumn<bool>("beyondTheEnd");
        QTest::newRow("none") << int(swf::CapStyle::None) << false;
        QTest::newRow("square") << int(swf::CapStyle::Square) << true;
        QTest::newRow("round") << int(swf::CapStyle::Round) << true;
    }
    void capsEndLinesAsAsked()
    {
        QFETCH(int, cap);
        QFETCH(bool, beyondTheEnd);
        swf::LineStyle line;
        line.width = 120;
        line.startCap = line.endCap = swf::CapStyle(cap);
        render::CharacterLibrary library;
        // The line runs from pixel 10 to 30 and is 6 pixels thick, so a square or round cap
        // reaches 3 pixels further, to 33. Column 31 in row 10 is fully inside the round cap as
        // well: its farthest corner is about 2.24 pixels from the end point.
        library.addShape(fixtures::shape(
            1, {}, {styleChange(swf::Point{200, 200}, std::nullopt, std::nullopt, 1), swf::StraightEdge{400, 0}},
            {line}));

        const QImage image = draw(library, 1, {40, 20}, pixels());

        QCOMPARE(qAlpha(image.pixel(25, 10)), 255);
        QCOMPARE(qAlpha(image.pixel(31, 10)) == 255, beyondTheEnd);
    }

    void morphLinesChangeWidthAndColour()
    {
        swf::DefineMorphShape morph;
        morph.id = 2;
        swf::MorphLineStyle line;
        line.startWidth = 40;
        line.endWidth = 200;
        line.startColor = {255, 0, 0, 255};
        line.endColor = {0, 0, 255, 255};
        morph.lines = {line};
        morph.startShape.records = {styleChange(swf::Point{0, 400}, std::nullopt, std::nullopt, 1),
                                    swf::StraightEdge{800, 0}};
        morph.endShape.records = {styleChange(swf::Point{0, 400}, std::nullopt, std::nullopt),
                                  swf::StraightEdge{800, 0}};
        render::CharacterLibrary library;
        library.addMorphShape(morph);

        const QImage image = draw(library, 2, {40, 40}, pixels(), {}, 32768);

        // Halfway between 40 and 200 twips is 120, 6 pixels. Centred on y = 20 the stroke runs
        // from 17 to 23 and fills six whole rows.
        QCOMPARE(opaqueRowsAt(image, 20), 6); // 120 twips
        QVERIFY(near(image.pixel(20, 20), qRgb(128, 0, 128), 1));
    }

    void strokesCanBeFilledWithAFillStyle()
    {
        swf::LineStyle line;
        line.width = 200;
        // The gradient spans the full 100 pixel length of the line, so the position along the
        // stroke sets the colour: column 2 is at 0.025, close to red, and column 97 at 0.975,
        // close to blue.
        line.fill = fixtures::gradientFill(swf::FillType::LinearGradient, gradientSpan(0, 100), redToBlue);
        render::CharacterLibrary library;
        library.addShape(fixtures::shape(
            1, {}, {styleChange(swf::Point{0, 200}, std::nullopt, std::nullopt, 1), swf::StraightEdge{2000, 0}},
            {line}));

        const QImage image = draw(library, 1, {100, 20}, pixels());

        QVERIFY(near(image.pixel(2, 10), qRgb(250, 0, 5), 6));
        QVERIFY(near(image.pixel(97, 10), qRgb(5, 0, 250), 6));
    }

    // One recorder writes shape bounds with too few bits, so they wrap to the far side of the stage.
    void shapesAreDrawnWhereTheirEdgesAreWhateverBoundsTheyDeclare()
    {
        render::CharacterLibrary library;
        swf::DefineShape shape =
            fixtures::shape(1, {fixtures::solidFill({0, 90, 0, 255})}, fixtures::rectangle(33380, 200, 200, 200, 1));
        // These bounds contradict the edges on purpose: x is negative here, while the rectangle
        // starts at 33380. The library has to compute its bounds from the edges.
        shape.bounds = {-32256, -32056, 200, 400};
        library.addShape(shape);
        QImage image = canvas(20, 20);
        QPainter painter(&image);
        // The clip is as large as the canvas and hides nothing by itself; it gives the painter a
        // clip area in which the shape must still be found.
        painter.setClipRect(0, 0, 20, 20);

        render::Painter(library).draw(painter, 1, pixels(-1659, 0));
        painter.end();

        QCOMPARE(library.bounds(1), QRectF(33380, 200, 200, 200));
        // 33380 twips is 1669 pixels, less 1659 gives 10, so the shape covers 10 to 20 both ways.
        // The device bounds add one pixel on each side: from 9, 12 wide.
        QCOMPARE(render::Painter(library).deviceBounds(1, pixels(-1659, 0)), QRectF(9, 9, 12, 12));
        QCOMPARE(image.pixel(15, 15), qRgb(0, 90, 0));
    }

    void badCharactersDrawNothing_data()
    {
        QTest::addColumn<quint16>("id");
        QTest::addColumn<int>("alphaMultiplier");
        // An alpha multiplier of 256 leaves alpha unchanged, so in these rows the character itself
        // must be the reason for the empty picture. The row with 0 uses a sound shape that would
        // be visible otherwise.
        QTest::newRow("unknown character") << quint16(99) << 256;
        QTest::newRow("bitmap fill of a missing bitmap") << quint16(1) << 256;
        QTest::newRow("bitmap fill of a refused bitmap") << quint16(2) << 256;
        QTest::newRow("gradient without records") << quint16(3) << 256;
        QTest::newRow("colour transform to transparent") << quint16(4) << 0;
        QTest::newRow("a bitmap is no shape") << quint16(7) << 256;
    }
    void badCharactersDrawNothing()
    {
        QFETCH(quint16, id);
        QFETCH(int, alphaMultiplier);
        render::CharacterLibrary library;
        const QByteArray noPixels = fixtures::zlib(QByteArray(4, 'x'));
        // Claims 8000 by 8000 pixels, but its data unpacks to four bytes. It stands for the
        // refused bitmap, both as a fill of shape 2 and when id 7 is drawn directly.
        swf::DefineBitsLossless huge = fixtures::lossless(5, false, 8000, 8000, 0, noPixels);
        huge.id = 7;
        library.addBitmap(huge);
        const auto rectangle = fixtures::rectangle(0, 0, 200, 200, 1);
        library.addShape(fixtures::shape(1, {fixtures::bitmapFill(50, swf::FillType::ClippedBitmap, 0, 0)}, rectangle));
        library.addShape(fixtures::shape(2, {fixtures::bitmapFill(7, swf::FillType::ClippedBitmap, 0, 0)}, rectangle));
        library.addShape(
            fixtures::shape(3, {fixtures::gradientFill(swf::FillType::LinearGradient, {}, {})}, rectangle));
        library.addShape(fixtures::shape(4, {fixtures::solidFill({9, 9, 9, 255})}, rectangle));

        const QImage image = draw(library, id, {10, 10}, pixels(), {{256, 256, 256, alphaMultiplier}, {}});

        // Compares the whole image with an untouched canvas, so a stray pixel anywhere fails the
        // test.
        QCOMPARE(image, canvas(10, 10));
    }
};

// The class is declared in this source file, so its moc output has to be included after it;
// without that the meta-object is undefined at link time.
QTEST_MAIN(tst_RenderPainter)
#include "tst_renderpainter.moc"
