/*
 * Checks the drawing layer's box blur, bitmap filters, filter margins and blend modes against
 * pixel values worked out by hand. Qt Test calls the function ending in _data first to build a
 * table, then runs the test of the same name once for each row, which fetches the columns by name.
 * The picture tests draw a small shape on a clear or black ground, run the blur or filter on it in
 * place and read back pixels or total alpha. Colours are premultiplied on both sides of the
 * comparison, so a half-covered red is (128, 0, 0, 128), not (255, 0, 0, 128).
 */
#include "render/bitmapfilters.h"
#include "render/blendmode.h"

#include <QTest>

namespace {

using swf::BlendMode;
using swf::FilterParameters;
using swf::FilterType;

// A clear picture with one opaque square of `color`.
QImage squareIn(QSize size, QRect square, QRgb color)
{
    // In this format setPixel() and pixel() pass the stored value through unchanged, so a colour
    // with alpha below 255 has to be premultiplied by the caller. The fill is needed because a new
    // QImage starts with undefined contents.
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    // QRect's bottom() and right() are the last row and column inside it, hence <=. A 4 by 4
    // square at (2, 2) fills columns and rows 2 to 5.
    for (int y = square.top(); y <= square.bottom(); ++y)
        for (int x = square.left(); x <= square.right(); ++x)
            picture.setPixel(x, y, color);
    return picture;
}

// Total coverage of the picture, 255 for an opaque pixel. A blur spreads this sum out but should
// keep it nearly constant, which makes it a check that doesn't depend on where the coverage went.
int alphaSum(const QImage &picture)
{
    int sum = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            sum += qAlpha(picture.pixel(x, y));
    return sum;
}

// A hard-edged red effect: with no blur, the pixels it touches are fully red or not red at all, so
// expected values need no falloff. Angle 0 points right, and the angle is in radians. Rows that
// need softness or another direction change the returned copy.
FilterParameters shadow(FilterType type, double distance, bool inner = false, bool knockout = false)
{
    FilterParameters filter;
    filter.type = type;
    filter.color = {255, 0, 0, 255};
    filter.blurX = 0;
    filter.blurY = 0;
    filter.angle = 0;
    filter.distance = distance;
    filter.inner = inner;
    filter.knockout = knockout;
    return filter;
}

using Matrix = std::array<float, 20>;

} // namespace

// These let the two types travel as test data columns. The macro specialises a Qt template, so it
// has to stand at global scope, after the alias and ahead of the functions that use the columns.
Q_DECLARE_METATYPE(swf::FilterParameters)
Q_DECLARE_METATYPE(Matrix)

class tst_BitmapFilters : public QObject
{
    Q_OBJECT

private slots:
    void boxBlurSpreadsEvenly_data()
    {
        QTest::addColumn<qreal>("size");
        QTest::addColumn<int>("passes");
        QTest::addColumn<QList<int>>("alphas"); // along the row through a one-pixel dot, from its left
        // Widths of one pixel or less leave the picture as it is.
        QTest::newRow("size 1") << 1.0 << 1 << QList<int>{0, 0, 255, 0, 0};
        // The dot's 255 is shared by three pixels, 255 / 3 = 85 each. At size 2 below, the weights
        // are a quarter, a half and a quarter: 63.75 and 127.5, rounded to 64 and 128.
        QTest::newRow("size 3") << 3.0 << 1 << QList<int>{0, 85, 85, 85, 0};
        // An even width takes the two outermost pixels at half weight.
        QTest::newRow("size 2") << 2.0 << 1 << QList<int>{0, 64, 128, 64, 0};
        // Zero passes must leave the picture alone even though the size alone would blur it.
        QTest::newRow("no passes") << 3.0 << 0 << QList<int>{0, 0, 255, 0, 0};
    }

    void boxBlurSpreadsEvenly()
    {
        QFETCH(qreal, size);
        QFETCH(int, passes);
        QFETCH(QList<int>, alphas);
        QImage picture = squareIn(QSize(5, 1), QRect(2, 0, 1, 1), qRgba(255, 255, 255, 255));
        // The vertical size is 0 because the picture is one row high; the blur then works along
        // the row alone, and the alphas can be compared as a list.
        render::boxBlur(picture, size, 0, passes);
        QList<int> row;
        for (int x = 0; x < 5; ++x)
            row << qAlpha(picture.pixel(x, 0));
        QCOMPARE(row, alphas);
    }

    // However many passes, a blur moves coverage about without making or losing any (short of
    // rounding), and never past the reach the margins give it.
    void blurStaysWithinItsReach_data()
    {
        QTest::addColumn<qreal>("size");
        QTest::addColumn<int>("passes");
        QTest::newRow("low") << 4.0 << 1;
        QTest::newRow("medium") << 4.0 << 2;
        QTest::newRow("high") << 10.0 << 3;
        // Rounding errors and reach both build up with each pass, so a high count puts the most
        // strain on the two limits.
        QTest::newRow("fifteen passes") << 5.0 << 15;
    }

    void blurStaysWithinItsReach()
    {
        QFETCH(qreal, size);
        QFETCH(int, passes);
        // The picture is the 6 by 6 square with exactly this reach on all four sides. If
        // blurReach() came out too small, the blur would push coverage over the edge and the sum
        // would drop.
        const int reach = render::blurReach(size, passes);
        const QRect square(reach, reach, 6, 6);
        QImage picture = squareIn(square.size() + QSize(2 * reach, 2 * reach), square, qRgba(0, 0, 255, 255));
        const int before = alphaSum(picture);
        render::boxBlur(picture, size, size, passes);
        // Coverage carried past the picture's edge would be lost.
        QVERIFY(std::abs(alphaSum(picture) - before) < before / 50);
    }

    void shadowsAndGlows_data()
    {
        QTest::addColumn<FilterParameters>("filter");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QRgb>("expected");
        // The object covers columns 2 to 5, so a distance of 2 at angle 0 puts its shadow on
        // columns 4 to 7. Column 3 shows the object, column 6 the shadow alone, and column 1
        // neither.
        const FilterParameters drop = shadow(FilterType::DropShadow, 2);
        // The object over its shadow; the shadow shows where the object is not.
        QTest::newRow("object over its shadow") << drop << QPoint(3, 3) << qRgba(0, 0, 255, 255);
        QTest::newRow("shadow beside it") << drop << QPoint(6, 3) << qRgba(255, 0, 0, 255);
        QTest::newRow("nothing before it") << drop << QPoint(1, 3) << qRgba(0, 0, 0, 0);
        QTest::newRow("knocked out") << shadow(FilterType::DropShadow, 2, false, true) << QPoint(3, 3)
                                     << qRgba(0, 0, 0, 0);
        // Column 5 lies under both object and shadow. With the source left out of the result it
        // shows red, where the object would otherwise cover it in blue.
        FilterParameters hidden = drop;
        hidden.compositeSource = false;
        QTest::newRow("shadow alone") << hidden << QPoint(5, 3) << qRgba(255, 0, 0, 255);
        // An inner shadow lies inside the object on the side away from the light.
        QTest::newRow("inner, lit side") << shadow(FilterType::DropShadow, 2, true) << QPoint(4, 3)
                                         << qRgba(0, 0, 255, 255);
        QTest::newRow("inner, shaded side")
            << shadow(FilterType::DropShadow, 2, true) << QPoint(2, 3) << qRgba(255, 0, 0, 255);
        // A blur of 3 reaches one pixel past the object. At (1, 3) one of the three columns is
        // covered, giving 85, and half strength makes that 42.5, rounded to 43 in both red and
        // alpha.
        FilterParameters faint = shadow(FilterType::Glow, 0);
        faint.blurX = 3;
        faint.blurY = 3;
        faint.strength = 0.5;
        // A bevel lit along its angle: shadowed on the far side, highlighted on the near one.
        const FilterParameters bevel = [] {
            // Distance 1 gives one-pixel bands: with the inner bevel, white on column 2 and red on
            // column 5, both inside the object. The outer one puts them on columns 1 and 6 and
            // leaves the object blue.
            FilterParameters filter = shadow(FilterType::Bevel, 1, true);
            filter.highlight = {255, 255, 255, 255};
            return filter;
        }();
        QTest::newRow("inner bevel, far side") << bevel << QPoint(5, 3) << qRgba(255, 0, 0, 255);
        QTest::newRow("inner bevel, near side") << bevel << QPoint(2, 3) << qRgba(255, 255, 255, 255);
        QTest::newRow("inner bevel, flat inside") << bevel << QPoint(3, 3) << qRgba(0, 0, 255, 255);
        FilterParameters outer = bevel;
        outer.inner = false;
        QTest::newRow("outer bevel, far side") << outer << QPoint(6, 3) << qRgba(255, 0, 0, 255);
        QTest::newRow("outer bevel, near side") << outer << QPoint(1, 3) << qRgba(255, 255, 255, 255);
        QTest::newRow("outer bevel leaves the object") << outer << QPoint(5, 3) << qRgba(0, 0, 255, 255);
        // A gradient glow's colour follows its gradient from the clear edge to the object.
        FilterParameters gradientGlow = shadow(FilterType::GradientGlow, 0);
        gradientGlow.blurX = gradientGlow.blurY = 3;
        // Coverage looks up the colour between ratios 0 and 255, here from clear to opaque green.
        // The 85 found beside the object therefore gives alpha 85, and premultiplying turns green
        // 255 into 85 as well.
        gradientGlow.gradientColors = {{0, 255, 0, 0}, {0, 255, 0, 255}};
        gradientGlow.gradientRatios = {0, 255};
        QTest::newRow("gradient glow beside the object") << gradientGlow << QPoint(1, 3) << qRgba(0, 85, 0, 85);
        QTest::newRow("gradient glow past its reach") << gradientGlow << QPoint(0, 3) << qRgba(0, 0, 0, 0);
        QTest::newRow("a glow at half strength") << faint << QPoint(1, 3) << qRgba(43, 0, 0, 43);
    }

    void shadowsAndGlows()
    {
        QFETCH(FilterParameters, filter);
        QFETCH(QPoint, at);
        QFETCH(QRgb, expected);
        // Rows are probed at height 3, which has object rows above and below it, so a blur of 3 is
        // full strength vertically and the results depend on the column alone.
        QImage picture = squareIn(QSize(10, 8), QRect(2, 2, 4, 4), qRgba(0, 0, 255, 255));
        render::applyFilters(picture, {filter}, 1);
        // Compared as hex text so that a failure prints the channels in the order alpha, red,
        // green, blue instead of one large decimal number.
        QCOMPARE(QString::number(picture.pixel(at), 16), QString::number(expected, 16));
    }

    void colorMatrixWorksOnStraightColours_data()
    {
        QTest::addColumn<Matrix>("matrix");
        QTest::addColumn<QRgb>("source"); // premultiplied
        QTest::addColumn<QRgb>("expected");
        // Four rows of five, for red, green, blue and alpha: the factors of the four source
        // channels, then an offset. Index 4 is thus red's offset and index 18 alpha's factor on
        // itself.
        const Matrix identity{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
        QTest::newRow("identity") << identity << qRgba(40, 80, 120, 128) << qRgba(40, 80, 120, 128);
        // The offset is in levels of the straight colour: 100 on half alpha adds 50 premultiplied.
        Matrix brighter = identity;
        brighter[4] = 100;
        QTest::newRow("offset") << brighter << qRgba(0, 0, 0, 128) << qRgba(50, 0, 0, 128);
        const Matrix swap{0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0};
        QTest::newRow("red and blue swapped") << swap << qRgba(255, 0, 0, 255) << qRgba(0, 0, 255, 255);
        // Flash's luminance weights.
        const Matrix grey{0.3086f, 0.6094f, 0.082f, 0, 0, 0.3086f, 0.6094f, 0.082f, 0, 0,
                          0.3086f, 0.6094f, 0.082f, 0, 0, 0,       0,       0,      1, 0};
        // Pure green picks up 0.6094 * 255 = 155.4 in all three colour rows, so 155.
        QTest::newRow("grey") << grey << qRgba(0, 255, 0, 255) << qRgba(155, 155, 155, 255);
        Matrix clear = identity;
        // With alpha gone, the premultiplied colour has to become 0 too, although the matrix
        // leaves the straight colour white.
        clear[18] = 0;
        QTest::newRow("alpha to nothing") << clear << qRgba(255, 255, 255, 255) << qRgba(0, 0, 0, 0);
    }

    void colorMatrixWorksOnStraightColours()
    {
        QFETCH(Matrix, matrix);
        QFETCH(QRgb, source);
        QFETCH(QRgb, expected);
        QImage picture(1, 1, QImage::Format_ARGB32_Premultiplied);
        picture.setPixel(0, 0, source);
        FilterParameters filter;
        filter.type = FilterType::ColorMatrix;
        filter.matrix = matrix;
        render::applyFilters(picture, {filter}, 1);
        QCOMPARE(QString::number(picture.pixel(0, 0), 16), QString::number(expected, 16));
    }

    void convolution_data()
    {
        QTest::addColumn<FilterParameters>("filter");
        QTest::addColumn<int>("x");
        QTest::addColumn<QRgb>("expected");
        FilterParameters box;
        box.type = FilterType::Convolution;
        box.columns = 3;
        box.rows = 1;
        box.divisor = 3;
        // The average of a pixel and its two neighbours. With the white dot at column 2, columns 1
        // and 2 both see it once: 255 / 3 = 85.
        box.kernel = {1, 1, 1};
        QTest::newRow("beside the dot") << box << 1 << qRgb(85, 85, 85);
        QTest::newRow("on the dot") << box << 2 << qRgb(85, 85, 85);
        QTest::newRow("the edge repeats itself") << box << 0 << qRgb(0, 0, 0);
        FilterParameters biased = box;
        biased.bias = 10;
        QTest::newRow("bias") << biased << 0 << qRgb(10, 10, 10);
        FilterParameters unclamped = box;
        // At column 0 the kernel's left cell falls outside the picture. Clamped, it reads the
        // black edge pixel again; unclamped, it reads the red default colour, which adds 255 / 3 =
        // 85 to red alone.
        unclamped.clamp = false;
        unclamped.defaultColor = {255, 0, 0, 255};
        QTest::newRow("past the edge, the filter's colour") << unclamped << 0 << qRgb(85, 0, 0);
    }

    void convolution()
    {
        QFETCH(FilterParameters, filter);
        QFETCH(int, x);
        QFETCH(QRgb, expected);
        QImage picture = squareIn(QSize(5, 1), QRect(0, 0, 5, 1), qRgb(0, 0, 0));
        picture.setPixel(2, 0, qRgb(255, 255, 255));
        render::applyFilters(picture, {filter}, 1);
        QCOMPARE(QString::number(picture.pixel(x, 0), 16), QString::number(expected, 16));
    }

    void marginsFollowTheFilters_data()
    {
        QTest::addColumn<FilterParameters>("filter");
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<QMargins>("expected");
        FilterParameters blur;
        blur.blurX = 4;
        blur.blurY = 2;
        // Margins are in the order left, top, right, bottom. A width of 4 spills 2 pixels to
        // either side, a height of 2 spills 1.
        QTest::newRow("blur") << blur << 1.0 << QMargins(2, 1, 2, 1);
        QTest::newRow("blur on a stage shown twice as big") << blur << 2.0 << QMargins(4, 2, 4, 2);
        blur.passes = 2;
        QTest::newRow("two passes reach further") << blur << 1.0 << QMargins(5, 3, 5, 3);
        // A shadow to the right and down reaches that way alone.
        FilterParameters drop = shadow(FilterType::DropShadow, 3);
        // A quarter turn points down, as y grows downwards. The cosine of M_PI / 2 isn't exactly
        // zero in floating point, so this row also checks that such a remnant is not rounded up to
        // a pixel of side margin.
        drop.angle = M_PI / 2;
        QTest::newRow("shadow below") << drop << 1.0 << QMargins(0, 0, 0, 3);
        // An inner shadow is drawn within the object, so it needs no extra room whatever its
        // distance.
        QTest::newRow("inner shadow") << shadow(FilterType::DropShadow, 3, true) << 1.0 << QMargins();
    }

    void marginsFollowTheFilters()
    {
        QFETCH(FilterParameters, filter);
        QFETCH(qreal, scale);
        QFETCH(QMargins, expected);
        QCOMPARE(render::filterMargins({filter}, scale), expected);
    }

    void blendModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QRgb>("layer");
        QTest::addColumn<QRgb>("under");
        QTest::addColumn<QRgb>("expected");
        // The values are chosen to reach the branches: orange has a full, a middle and an empty
        // channel, and grey lies near the middle. Multiply gives 128 * 128 / 255 = 64 in green.
        const QRgb grey = qRgba(128, 128, 128, 255);
        const QRgb orange = qRgba(255, 128, 0, 255);
        const QRgb halfRed = qRgba(128, 0, 0, 128); // premultiplied
        // clang-format off
        QTest::newRow("normal") << int(BlendMode::Normal) << halfRed << grey << qRgba(192, 64, 64, 255);
        QTest::newRow("multiply") << int(BlendMode::Multiply) << orange << grey << qRgba(128, 64, 0, 255);
        QTest::newRow("screen") << int(BlendMode::Screen) << orange << grey << qRgba(255, 192, 128, 255);
        QTest::newRow("lighten") << int(BlendMode::Lighten) << orange << grey << qRgba(255, 128, 128, 255);
        QTest::newRow("darken") << int(BlendMode::Darken) << orange << grey << qRgba(128, 128, 0, 255);
        QTest::newRow("difference") << int(BlendMode::Difference) << orange << grey << qRgba(127, 0, 128, 255);
        QTest::newRow("add") << int(BlendMode::Add) << orange << grey << qRgba(255, 255, 128, 255);
        // The layer is taken from what lies under it and stops at 0: red 128 - 255 gives 0, blue
        // 128 - 0 stays 128.
        QTest::newRow("subtract") << int(BlendMode::Subtract) << orange << grey << qRgba(0, 0, 128, 255);
        // Invert ignores the layer's colour and uses its alpha as the amount. Half-covered white
        // mixes with its inverse, black, and ends at 127.
        QTest::newRow("invert") << int(BlendMode::Invert) << orange << orange << qRgba(0, 127, 255, 255);
        QTest::newRow("invert, half covered") << int(BlendMode::Invert) << halfRed << qRgba(255, 255, 255, 255)
                                              << qRgba(127, 127, 127, 255);
        // Alpha and erase also use the layer's alpha alone, and they change the result's alpha.
        // Alpha keeps 128 / 255 of what lies under, erase the remaining 127 / 255, so both leave
        // grey at 64.
        QTest::newRow("alpha") << int(BlendMode::Alpha) << halfRed << grey << qRgba(64, 64, 64, 128);
        QTest::newRow("erase") << int(BlendMode::Erase) << halfRed << grey << qRgba(64, 64, 64, 127);
        // Overlay picks its formula by the colour under the layer. For 64 it doubles the product,
        // 2 * 64 * 128 / 255 = 64; for 192 it doubles the product of the inverses, 255 - 2 * 63 *
        // 255 / 255 = 129 where the layer is 0.
        QTest::newRow("overlay on dark") << int(BlendMode::Overlay) << orange << qRgba(64, 64, 64, 255)
                                         << qRgba(128, 64, 0, 255);
        QTest::newRow("overlay on light") << int(BlendMode::Overlay) << orange << qRgba(192, 192, 192, 255)
                                          << qRgba(255, 192, 129, 255);
        // Hard light uses the same two formulas but chooses by the layer's channel instead.
        QTest::newRow("hard light") << int(BlendMode::HardLight) << orange << grey << qRgba(255, 128, 0, 255);
        // A clear layer pixel leaves what lies under it, whatever the mode.
        QTest::newRow("multiply, clear") << int(BlendMode::Multiply) << qRgba(0, 0, 0, 0) << orange << orange;
        QTest::newRow("difference, clear") << int(BlendMode::Difference) << qRgba(0, 0, 0, 0) << orange << orange;
        // clang-format on
    }

    void blendModes()
    {
        QFETCH(int, mode);
        QFETCH(QRgb, layer);
        QFETCH(QRgb, under);
        QFETCH(QRgb, expected);
        // The mode travels through the table as an int and is cast back here.
        QCOMPARE(QString::number(render::blendPixel(layer, under, BlendMode(mode)), 16), QString::number(expected, 16));
    }
};

// The guiless main creates a QCoreApplication, which is enough for work on QImage and needs no
// display. The moc output is included at the end because the Q_OBJECT class is defined in this
// source file and must be complete by then.
QTEST_GUILESS_MAIN(tst_BitmapFilters)
#include "tst_bitmapfilters.moc"
