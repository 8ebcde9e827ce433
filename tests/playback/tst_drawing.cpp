/*
 * Draws one picture in two ways and demands the same pixels: once by a script that calls the
 * drawing or bitmap methods, once by shapes defined in the file. The helpers at the top write the
 * script text and the matching shape records; the text is assembled into actions, put into a
 * movie, played and drawn. Scripts count in pixels and shape records in twips, 20 to a pixel, so
 * the two sides of a case have to be changed together. Two tests instead follow a movie over
 * several frames and compare a picture kept and partly repainted with one drawn afresh by a second
 * player.
 */
#include "tests/playback/moviefixtures.h"
#include "tests/support/actionassembler.h"

#include <QtTest>

#include <algorithm>

using namespace fixtures;

namespace {

// A call of one of a clip's methods; numbers and quoted strings as the assembler writes them.
QString call(const QString &method, QStringList arguments = {}, const QString &clip = QStringLiteral("_root"))
{
    // Callers give the arguments in their natural order, but the last has to be pushed first. So
    // moveTo with {"10", "50"} becomes: push 50, 10, 2, "_root"; getvariable; push "moveTo";
    // callmethod; pop. An argument that is a string has to bring its own quotes.
    std::reverse(arguments.begin(), arguments.end());
    // The count is taken before anything is appended, so it covers the method's arguments and not
    // itself or the clip's name.
    arguments << QString::number(arguments.size()) << QStringLiteral("\"%1\"").arg(clip);
    // A call leaves its result on the stack even when there is none to use; the pop keeps one call
    // from disturbing the next.
    return QStringLiteral("push %1; getvariable; push \"%2\"; callmethod; pop\n").arg(arguments.join(u", "), method);
}

// The script's side of rectangleRecords: the same corners in the same order, ending where it began
// so that the outline is closed.
QString rectangleFrom10To70By10To50(const QString &clip = QStringLiteral("_root"))
{
    return call(QStringLiteral("moveTo"), {"10", "10"}, clip) + call(QStringLiteral("lineTo"), {"70", "10"}, clip) +
           call(QStringLiteral("lineTo"), {"70", "50"}, clip) + call(QStringLiteral("lineTo"), {"10", "50"}, clip) +
           call(QStringLiteral("lineTo"), {"10", "10"}, clip);
}

// A style that is not given stays as it was, while 0 switches it off; the open fill below relies
// on that difference.
swf::StyleChange change(std::optional<swf::Point> moveTo, std::optional<quint32> fill1, std::optional<quint32> line)
{
    swf::StyleChange result;
    result.moveTo = moveTo;
    result.fill1 = fill1;
    result.line = line;
    return result;
}

// The move is absolute and the edges are relative, in twips: from (200, 200), which is pixel (10,
// 10), 1200 to the right and 800 down, or 60 by 40 pixels. Styles are counted from 1. The path
// runs clockwise, which puts the inside on its right, the side fill1 paints.
std::vector<swf::ShapeRecord> rectangleRecords(std::optional<quint32> line = std::nullopt)
{
    return {change(swf::Point{200, 200}, 1, line), swf::StraightEdge{1200, 0}, swf::StraightEdge{0, 800},
            swf::StraightEdge{-1200, 0}, swf::StraightEdge{0, -800}};
}

swf::FillStyle solid(const QColor &color)
{
    swf::FillStyle fill;
    fill.color = rgba(color);
    return fill;
}

// The width is in twips where a script's is in pixels: 80 here matches a lineStyle of 4.
swf::LineStyle line(int widthTwips, const QColor &color)
{
    swf::LineStyle style;
    style.width = quint16(widthTwips);
    style.color = rgba(color);
    return style;
}

// new flash.display.BitmapData(width, height, false, rgb) into register 1.
QString newBitmap(int width, int height, const QString &rgb)
{
    // The constructor's arguments are pushed last first, which is why the colour leads and the
    // width comes last before the count. Storing does not take the bitmap off the stack, so the
    // pop does; scripts then reach it as r:1.
    return QStringLiteral(R"(push %3, false, %2, %1, 4, "flash"; getvariable; push "display"; getmember
        push "BitmapData"; newmethod; store 1; pop
)")
        .arg(width)
        .arg(height)
        .arg(rgb);
}

// Gives a null image if the movie does not load. Two null images are equal, so a test needs a
// check of its own that something was drawn.
QImage pictureOf(const QByteArray &bytes)
{
    const auto movie = load(bytes);
    if (!movie)
        return {};
    playback::Player player(movie);
    // Both sides of a comparison go through this same step, so they are drawn at the same point of
    // their timelines.
    player.advance();
    return picture(player);
}

} // namespace

class tst_Drawing : public QObject
{
    Q_OBJECT

private slots:
    void aDrawnShapeLooksLikeTheSameDefineShape_data();
    void aDrawnShapeLooksLikeTheSameDefineShape();
    void theDrawingLiesUnderTheClipsChildren();
    void aDrawnClipMasks();
    void repaintingWhatWasRedrawnEqualsRepaintingEverything();
    void scriptBitmapsLookLikeShapesOfTheirPixels_data();
    void scriptBitmapsLookLikeShapesOfTheirPixels();
    void aBitmapRepaintsWhereItsPixelsChange();
};

void tst_Drawing::aDrawnShapeLooksLikeTheSameDefineShape_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<swf::DefineShape>("shape");

    swf::DefineShape shape;
    shape.id = 1;
    shape.version = 4; // LINESTYLE2 carries the caps and joins
    // The order is left, right, top, bottom: 80 by 60 pixels. The bounds are wider than the
    // outlines used below, which leaves room for the width of their lines.
    shape.bounds = swf::Rect{0, 80 * 20, 0, 60 * 20};
    shape.edgeBounds = shape.bounds;

    swf::DefineShape fill = shape;
    fill.shape.styles.fills = {solid(Qt::red)};
    fill.shape.records = rectangleRecords();
    // 16711680 is 0xFF0000, red, and 100 is the alpha in percent.
    QTest::newRow("fill") << call(QStringLiteral("beginFill"), {"16711680", "100"}) + rectangleFrom10To70By10To50() +
                                 call(QStringLiteral("endFill"))
                          << fill;

    swf::DefineShape stroke = shape;
    // 80 twips are the script's 4 pixels, and its alpha of 50 percent is 127.5 of 255, taken as
    // 127. Rounding it up to 128 would make the pictures differ.
    swf::LineStyle wide = line(80, QColor(0, 0, 255, 127));
    // The script names one style for both ends of the line, the shape has a field for each.
    wide.startCap = wide.endCap = swf::CapStyle::Square;
    wide.join = swf::JoinStyle::Miter;
    wide.miterLimitFactor = 2;
    stroke.shape.styles.lines = {wide};
    // From (200, 1000), the script's (10, 50), the relative edges lead to (1400, 200) and (1400,
    // 800), which are (70, 10) and (70, 40).
    stroke.shape.records = {change(swf::Point{200, 1000}, std::nullopt, 1), swf::StraightEdge{1200, -800},
                            swf::StraightEdge{0, 600}};
    QTest::newRow("line") << call(QStringLiteral("lineStyle"),
                                  {"4", "255", "50", "false", "\"normal\"", "\"square\"", "\"miter\"", "2"}) +
                                 call(QStringLiteral("moveTo"), {"10", "50"}) +
                                 call(QStringLiteral("lineTo"), {"70", "10"}) +
                                 call(QStringLiteral("lineTo"), {"70", "40"})
                          << stroke;

    swf::DefineShape curve = shape;
    // The script's 40960 is 160 × 256, a green of 160 with no red or blue.
    curve.shape.styles.fills = {solid(QColor(0, 160, 0))};
    // A width of 0 is a hairline on both sides.
    curve.shape.styles.lines = {line(0, Qt::black)};
    // The curve's first pair leads from the start to the control point and the second from there
    // to the end: (10, 30), then (40, -10), then (70, 30). The script gives the same two points as
    // absolute positions.
    curve.shape.records = {change(swf::Point{200, 600}, 1, 1), swf::CurvedEdge{600, -800, 600, 800},
                           swf::StraightEdge{-1200, 0}};
    QTest::newRow("curve with a hairline")
        << call(QStringLiteral("beginFill"), {"40960"}) + call(QStringLiteral("lineStyle"), {"0"}) +
               call(QStringLiteral("moveTo"), {"10", "30"}) +
               call(QStringLiteral("curveTo"), {"40", "-10", "70", "30"}) +
               call(QStringLiteral("lineTo"), {"10", "30"}) + call(QStringLiteral("endFill"))
        << curve;

    swf::DefineShape open = shape;
    open.shape.styles.fills = {solid(Qt::red)};
    open.shape.styles.lines = {line(40, Qt::black)};
    // The script stops at (40, 50) without going back. The fill closes itself, but no line is
    // drawn there, so the shape switches its line off before the last edge and lets the fill go
    // on.
    open.shape.records = {change(swf::Point{200, 200}, 1, 1), swf::StraightEdge{1000, 0}, swf::StraightEdge{-400, 800},
                          change(std::nullopt, std::nullopt, 0), swf::StraightEdge{-600, -800}};
    QTest::newRow("an open fill closes without a line")
        << call(QStringLiteral("lineStyle"), {"2", "0"}) + call(QStringLiteral("beginFill"), {"16711680"}) +
               call(QStringLiteral("moveTo"), {"10", "10"}) + call(QStringLiteral("lineTo"), {"60", "10"}) +
               call(QStringLiteral("lineTo"), {"40", "50"}) + call(QStringLiteral("endFill"))
        << open;

    // The expected shape has no line at all: clear has to drop the line style along with the path,
    // or the blue rectangle would get a red outline.
    swf::DefineShape cleared = shape;
    cleared.shape.styles.fills = {solid(Qt::blue)};
    cleared.shape.records = rectangleRecords();
    QTest::newRow("clear") << call(QStringLiteral("lineStyle"), {"3", "16711680"}) +
                                  call(QStringLiteral("beginFill"), {"65280"}) +
                                  call(QStringLiteral("lineTo"), {"50", "50"}) + call(QStringLiteral("clear")) +
                                  call(QStringLiteral("beginFill"), {"255"}) + rectangleFrom10To70By10To50() +
                                  call(QStringLiteral("endFill"))
                           << cleared;

    // Sizes whose scale is exact in the file's fixed point.
    swf::DefineShape gradient = shape;
    swf::FillStyle linear;
    linear.type = swf::FillType::LinearGradient;
    linear.gradient.records = {{0, rgba(Qt::red)}, {255, rgba(Qt::blue)}};
    linear.gradient.spread = swf::SpreadMode::Reflect;
    // A gradient's square is 32768 twips wide in the file. The script's box is 102.4 × 20 = 2048
    // twips wide and 51.2 × 20 = 1024 high, which gives scales of exactly 1/16 and 1/32.
    linear.matrix.scaleX = 1.0 / 16;
    linear.matrix.scaleY = 1.0 / 32;
    // The square is centred on its origin, so the matrix moves it to the middle of the box: its
    // corner at 10 and half its width, 51.2.
    linear.matrix.translateX = (10 + 51.2) * 20;
    linear.matrix.translateY = (10 + 25.6) * 20;
    gradient.shape.styles.fills = {linear};
    gradient.shape.records = rectangleRecords();
    // Array elements are pushed last first as well, so 255, 16711680 is red followed by blue, and
    // 255, 0 the positions 0 and 255. The spread and the matrix go first because they are the
    // method's last arguments.
    QTest::newRow("gradient in a box") << QStringLiteral(R"(push "reflect"
                             push "matrixType", "box", "x", 10, "y", 10, "w", 102.4, "h", 51.2, "r", 0, 6; initobject
                             push 255, 0, 2; initarray
                             push 100, 100, 2; initarray
                             push 255, 16711680, 2; initarray
                             push "linear", 6, "_root"; getvariable; push "beginGradientFill"; callmethod; pop
                             )") + rectangleFrom10To70By10To50() +
                                              call(QStringLiteral("endFill"))
                                       << gradient;

    swf::DefineShape gradientLine = shape;
    swf::FillStyle radial = linear;
    radial.type = swf::FillType::RadialGradient;
    // The script's call ends with the matrix and names no spread, so the default, pad, has to
    // apply.
    radial.gradient.spread = swf::SpreadMode::Pad;
    swf::LineStyle painted = line(120, Qt::black);
    painted.fill = radial;
    // The plain line comes first, as the script's own lineStyle does, and the records pick the
    // second. The gradient has to replace the black colour and keep the width of 6 pixels.
    gradientLine.shape.styles.lines = {line(120, Qt::black), painted};
    gradientLine.shape.records = {change(swf::Point{200, 600}, std::nullopt, 2), swf::StraightEdge{1200, 0}};
    QTest::newRow("line with a gradient") << call(QStringLiteral("lineStyle"), {"6", "0"}) + QStringLiteral(R"(
                             push "matrixType", "box", "x", 10, "y", 10, "w", 102.4, "h", 51.2, "r", 0, 6; initobject
                             push 255, 0, 2; initarray
                             push 100, 100, 2; initarray
                             push 255, 16711680, 2; initarray
                             push "radial", 5, "_root"; getvariable; push "lineGradientStyle"; callmethod; pop
                             )") + call(QStringLiteral("moveTo"), {"10", "30"}) +
                                                 call(QStringLiteral("lineTo"), {"70", "30"})
                                          << gradientLine;
}

void tst_Drawing::aDrawnShapeLooksLikeTheSameDefineShape()
{
    QFETCH(QString, script);
    QFETCH(swf::DefineShape, shape);

    swf::MovieWriter drawn = newMovie();
    drawn.doAction(assembleActions(script)).showFrame();
    swf::MovieWriter defined = newMovie();
    defined.defineShape(shape).placeObject(place(1, 1)).showFrame();

    const QImage drawnPicture = pictureOf(drawn.movie());
    const QImage definedPicture = pictureOf(defined.movie());
    QVERIFY(!drawnPicture.isNull());
    QImage blank(drawnPicture.size(), drawnPicture.format());
    blank.fill(Qt::white);
    // Two empty pictures would be equal. This makes sure that the reference shows something before
    // the script's picture is held against it.
    QVERIFY(definedPicture != blank);
    QCOMPARE(drawnPicture, definedPicture);
}

void tst_Drawing::theDrawingLiesUnderTheClipsChildren()
{
    swf::MovieWriter drawn = newMovie();
    // The blue child has the lowest depth used here and is placed before the script draws, yet it
    // has to stay on top. The reference gets the same effect by giving the red rectangle a depth
    // below the blue one.
    drawn.defineShape(rectangle(2, Qt::blue)).placeObject(place(1, 2, {20, 20}));
    drawn.doAction(assembleActions(call(QStringLiteral("beginFill"), {"16711680"}) + rectangleFrom10To70By10To50()))
        .showFrame();
    swf::MovieWriter defined = newMovie();
    defined.defineShape(rectangle(1, Qt::red, {60, 40})).defineShape(rectangle(2, Qt::blue));
    defined.placeObject(place(1, 1, {10, 10})).placeObject(place(2, 2, {20, 20})).showFrame();
    QCOMPARE(pictureOf(drawn.movie()), pictureOf(defined.movie()));
}

// A sprite whose drawing is its only content masks the depths above it as a shape would.
void tst_Drawing::aDrawnClipMasks()
{
    // Builds the same movie twice, differing just in where the mask's outline comes from: a shape
    // placed in the sprite, or a sprite left empty and drawn into by the script.
    const auto maskedMovie = [](bool drawnMask) {
        swf::MovieWriter movie = newMovie();
        movie.defineShape(rectangle(1, Qt::red, {60, 40})).defineShape(rectangle(2, Qt::blue, stage));
        swf::MovieWriter sprite;
        if (!drawnMask)
            sprite.placeObject(place(1, 1, {10, 10}));
        sprite.showFrame();
        movie.defineSprite(3, 1, sprite);
        swf::PlaceObject mask = place(1, 3);
        // The script finds the sprite by this name.
        mask.name = QStringLiteral("mask");
        // The mask stands at depth 1 and clips up to depth 2, where the blue shape as large as the
        // stage lies.
        mask.clipDepth = 2;
        movie.placeObject(mask).placeObject(place(2, 2));
        if (drawnMask) {
            const QString clip = QStringLiteral("mask");
            movie.doAction(
                assembleActions(call(QStringLiteral("beginFill"), {"0"}, clip) + rectangleFrom10To70By10To50(clip)));
        }
        movie.showFrame();
        return movie.movie();
    };
    const QImage drawn = pictureOf(maskedMovie(true));
    // (40, 30) is inside the outline and (5, 5) outside it. Without these fixed points, two masks
    // failing alike would still compare equal.
    QCOMPARE(drawn.pixelColor(40, 30), QColor(Qt::blue));
    QCOMPARE(drawn.pixelColor(5, 5), QColor(Qt::white));
    QCOMPARE(drawn, pictureOf(maskedMovie(false)));
}

// Each frame clears the drawing and draws it elsewhere, or draws on.
void tst_Drawing::repaintingWhatWasRedrawnEqualsRepaintingEverything()
{
    swf::MovieWriter movie = newMovie();
    movie.doAction(assembleActions(call(QStringLiteral("beginFill"), {"16711680"}) + rectangleFrom10To70By10To50()))
        .showFrame();
    // The short line lies inside the old rectangle, so the repaint has to cover what was cleared
    // as well as what was drawn.
    movie
        .doAction(assembleActions(call(QStringLiteral("clear")) + call(QStringLiteral("lineStyle"), {"2", "255"}) +
                                  call(QStringLiteral("moveTo"), {"30", "30"}) +
                                  call(QStringLiteral("lineTo"), {"40", "35"})))
        .showFrame();
    // There is no moveTo and no lineStyle here: the line goes on from (40, 35) in the style set
    // before, so pen and style have to last from one frame to the next.
    movie.doAction(assembleActions(call(QStringLiteral("lineTo"), {"75", "55"}))).showFrame();
    movie.doAction(assembleActions(call(QStringLiteral("clear")))).showFrame();
    const auto loaded = load(movie.movie());
    QVERIFY(loaded);
    playback::Player incremental(loaded);
    playback::Player full(loaded);
    // This picture is never wiped between frames: a place that needed a repaint and did not get
    // one still shows an earlier frame.
    QImage kept(stage, QImage::Format_ARGB32_Premultiplied);
    for (int frame = 1; frame <= 4; ++frame) {
        incremental.advance();
        full.advance();
        const QRegion repainted = incremental.render(kept);
        // A repaint of the whole stage would make the comparison below pass without testing
        // anything, and an empty one would mean the change was missed. The first drawing has
        // nothing to build on, so it is left out.
        if (frame > 1)
            QVERIFY(!repainted.isEmpty() && repainted != QRegion(kept.rect()));
        QCOMPARE(kept, picture(full));
    }
}

// Bitmaps a script makes, shown, filled with and drawn into, against the red 60 × 40 rectangle at (10, 10)
// they show.
void tst_Drawing::scriptBitmapsLookLikeShapesOfTheirPixels_data()
{
    QTest::addColumn<QString>("script");
    const QString red = QStringLiteral("16711680");
    // The bitmap goes on the main timeline at depth 2. It lands at the stage's corner, so the rows
    // that use this make it 80 by 60 and put the rectangle at (10, 10) inside it.
    const QString attached = QStringLiteral(R"(
        push 1, 2, r:1, 3, "_root"; getvariable; push "attachBitmap"; callmethod; pop)");
    // This bitmap is just the size of the rectangle, and attaching takes no position, so the clip
    // around it is moved to (10, 10).
    QTest::newRow("attached at a depth") << newBitmap(60, 40, red) +
                                                call(QStringLiteral("createEmptyMovieClip"), {"\"holder\"", "1"}) +
                                                QStringLiteral(R"(
        push 0, 2, r:1, 3, "holder"; getvariable; push "attachBitmap"; callmethod; pop
        push "holder"; getvariable; push "_x", 10; setmember; push "holder"; getvariable; push "_y", 10; setmember)");
    // A bitmap of 4 by 4 pixels fills 60 by 40 only if it repeats, which the leading true asks
    // for.
    QTest::newRow("a bitmap fill repeating its pixels")
        << newBitmap(4, 4, red) + QStringLiteral(R"(push true, 0, r:1, 3, "_root"; getvariable
        push "beginBitmapFill"; callmethod; pop
)") + rectangleFrom10To70By10To50();
    // The matrix is built first and left on the stack, where it becomes draw's second argument,
    // with _root as the first. Its values read 1, 0, 0, 1, 0, 0, so nothing moves. The drawing is
    // then cleared, and what shows can come from the bitmap alone. 16777215 is white, like the
    // stage around the expected rectangle.
    QTest::newRow("a clip drawn into a bitmap through a matrix")
        << call(QStringLiteral("beginFill"), {red}) + rectangleFrom10To70By10To50() + newBitmap(80, 60, "16777215") +
               QStringLiteral(R"(push 0, 0, 1, 0, 0, 1, 6, "flash"; getvariable; push "geom"; getmember; push "Matrix"
        newmethod; push "_root"; getvariable; push 2; push r:1; push "draw"; callmethod; pop
        push 0; push "_root"; getvariable; push "clear"; callmethod; pop)") +
               attached;
    // Fills the rectangle at (10, 10) red, clones the bitmap into register 2, wipes the first one
    // white and copies the clone's pixels back. If the clone shared its pixels with the original,
    // the wipe would reach it too and the picture would stay white.
    QTest::newRow("pixels filled and copied") << newBitmap(80, 60, "16777215") + QStringLiteral(R"(
        push 16711680, 40, 60, 10, 10, 4, "flash"; getvariable; push "geom"; getmember; push "Rectangle"; newmethod
        push 2; push r:1; push "fillRect"; callmethod; pop
        push 0; push r:1; push "clone"; callmethod; store 2; pop
        push 16777215, 60, 80, 0, 0, 4, "flash"; getvariable; push "geom"; getmember; push "Rectangle"; newmethod
        push 2; push r:1; push "fillRect"; callmethod; pop
        push 0, 0, 2, "flash"; getvariable; push "geom"; getmember; push "Point"; newmethod
        push r:2; push "rectangle"; getmember; push r:2; push 3; push r:1; push "copyPixels"; callmethod; pop)") +
                                                     attached;
}

void tst_Drawing::scriptBitmapsLookLikeShapesOfTheirPixels()
{
    QFETCH(QString, script);
    swf::MovieWriter drawn = newMovie();
    drawn.doAction(assembleActions(script)).showFrame();
    swf::MovieWriter defined = newMovie();
    defined.defineShape(rectangle(1, Qt::red, {60, 40})).placeObject(place(1, 1, {10, 10})).showFrame();
    const QImage drawnPicture = pictureOf(drawn.movie());
    // A fixed point inside the rectangle, so that the comparison cannot pass on a picture without
    // it.
    QCOMPARE(drawnPicture.pixelColor(40, 30), QColor(Qt::red));
    QCOMPARE(drawnPicture, pictureOf(defined.movie()));
}

// The script writes into the pixels a frame after it attached them; the attached bitmap's placement is
// the same, but its picture changes.
void tst_Drawing::aBitmapRepaintsWhereItsPixelsChange()
{
    swf::MovieWriter movie = newMovie();
    // The bitmap is also kept in a variable, by which the next frame's script finds it again.
    movie
        .doAction(assembleActions(newBitmap(60, 40, QStringLiteral("16711680")) + QStringLiteral(R"(
        push "kept", r:1; setvariable
        push 1, 2, r:1, 3, "_root"; getvariable; push "attachBitmap"; callmethod; pop)")))
        .showFrame();
    // This is setPixel(20, 30, 255): one pixel turns blue. The bitmap lies at the stage's corner,
    // so that is also pixel (20, 30) of the picture.
    movie
        .doAction(assembleActions(QStringLiteral(R"(push 255, 30, 20, 3; push "kept"; getvariable
        push "setPixel"; callmethod; pop; stop)")))
        .showFrame();
    const auto loaded = load(movie.movie());
    QVERIFY(loaded);
    playback::Player incremental(loaded);
    playback::Player full(loaded);
    QImage kept(stage, QImage::Format_ARGB32_Premultiplied);
    // Draws the untouched bitmap first, so that the next render has an earlier picture to repair.
    incremental.render(kept);
    QCOMPARE(kept.pixelColor(20, 30), QColor(Qt::red));
    incremental.advance();
    full.advance();
    const QRegion repainted = incremental.render(kept);
    // One changed pixel has to be noticed without repainting the whole stage.
    QVERIFY(!repainted.isEmpty() && repainted != QRegion(kept.rect()));
    QCOMPARE(kept, picture(full));
    QCOMPARE(kept.pixelColor(20, 30), QColor(Qt::blue));
}

QTEST_MAIN(tst_Drawing)
#include "tst_drawing.moc"
