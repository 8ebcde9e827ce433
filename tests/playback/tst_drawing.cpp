#include "tests/playback/moviefixtures.h"
#include "tests/support/actionassembler.h"

#include <QtTest>

#include <algorithm>

using namespace fixtures;

namespace {

// A call of one of a clip's methods; numbers and quoted strings as the assembler writes them.
QString call(const QString &method, QStringList arguments = {}, const QString &clip = QStringLiteral("_root"))
{
    std::reverse(arguments.begin(), arguments.end());
    arguments << QString::number(arguments.size()) << QStringLiteral("\"%1\"").arg(clip);
    return QStringLiteral("push %1; getvariable; push \"%2\"; callmethod; pop\n").arg(arguments.join(u", "), method);
}

QString rectangleFrom10To70By10To50(const QString &clip = QStringLiteral("_root"))
{
    return call(QStringLiteral("moveTo"), {"10", "10"}, clip) + call(QStringLiteral("lineTo"), {"70", "10"}, clip) +
           call(QStringLiteral("lineTo"), {"70", "50"}, clip) + call(QStringLiteral("lineTo"), {"10", "50"}, clip) +
           call(QStringLiteral("lineTo"), {"10", "10"}, clip);
}

swf::StyleChange change(std::optional<swf::Point> moveTo, std::optional<quint32> fill1, std::optional<quint32> line)
{
    swf::StyleChange result;
    result.moveTo = moveTo;
    result.fill1 = fill1;
    result.line = line;
    return result;
}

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

swf::LineStyle line(int widthTwips, const QColor &color)
{
    swf::LineStyle style;
    style.width = quint16(widthTwips);
    style.color = rgba(color);
    return style;
}

QImage pictureOf(const QByteArray &bytes)
{
    const auto movie = load(bytes);
    if (!movie)
        return {};
    playback::Player player(movie);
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
};

void tst_Drawing::aDrawnShapeLooksLikeTheSameDefineShape_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<swf::DefineShape>("shape");

    swf::DefineShape shape;
    shape.id = 1;
    shape.version = 4; // LINESTYLE2 carries the caps and joins
    shape.bounds = swf::Rect{0, 80 * 20, 0, 60 * 20};
    shape.edgeBounds = shape.bounds;

    swf::DefineShape fill = shape;
    fill.shape.styles.fills = {solid(Qt::red)};
    fill.shape.records = rectangleRecords();
    QTest::newRow("fill") << call(QStringLiteral("beginFill"), {"16711680", "100"}) + rectangleFrom10To70By10To50() +
                                 call(QStringLiteral("endFill"))
                          << fill;

    swf::DefineShape stroke = shape;
    swf::LineStyle wide = line(80, QColor(0, 0, 255, 127));
    wide.startCap = wide.endCap = swf::CapStyle::Square;
    wide.join = swf::JoinStyle::Miter;
    wide.miterLimitFactor = 2;
    stroke.shape.styles.lines = {wide};
    stroke.shape.records = {change(swf::Point{200, 1000}, std::nullopt, 1), swf::StraightEdge{1200, -800},
                            swf::StraightEdge{0, 600}};
    QTest::newRow("line") << call(QStringLiteral("lineStyle"),
                                  {"4", "255", "50", "false", "\"normal\"", "\"square\"", "\"miter\"", "2"}) +
                                 call(QStringLiteral("moveTo"), {"10", "50"}) +
                                 call(QStringLiteral("lineTo"), {"70", "10"}) +
                                 call(QStringLiteral("lineTo"), {"70", "40"})
                          << stroke;

    swf::DefineShape curve = shape;
    curve.shape.styles.fills = {solid(QColor(0, 160, 0))};
    curve.shape.styles.lines = {line(0, Qt::black)};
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
    open.shape.records = {change(swf::Point{200, 200}, 1, 1), swf::StraightEdge{1000, 0}, swf::StraightEdge{-400, 800},
                          change(std::nullopt, std::nullopt, 0), swf::StraightEdge{-600, -800}};
    QTest::newRow("an open fill closes without a line")
        << call(QStringLiteral("lineStyle"), {"2", "0"}) + call(QStringLiteral("beginFill"), {"16711680"}) +
               call(QStringLiteral("moveTo"), {"10", "10"}) + call(QStringLiteral("lineTo"), {"60", "10"}) +
               call(QStringLiteral("lineTo"), {"40", "50"}) + call(QStringLiteral("endFill"))
        << open;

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
    linear.matrix.scaleX = 1.0 / 16;
    linear.matrix.scaleY = 1.0 / 32;
    linear.matrix.translateX = (10 + 51.2) * 20;
    linear.matrix.translateY = (10 + 25.6) * 20;
    gradient.shape.styles.fills = {linear};
    gradient.shape.records = rectangleRecords();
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
    radial.gradient.spread = swf::SpreadMode::Pad;
    swf::LineStyle painted = line(120, Qt::black);
    painted.fill = radial;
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
    QVERIFY(definedPicture != blank);
    QCOMPARE(drawnPicture, definedPicture);
}

void tst_Drawing::theDrawingLiesUnderTheClipsChildren()
{
    swf::MovieWriter drawn = newMovie();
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
    const auto maskedMovie = [](bool drawnMask) {
        swf::MovieWriter movie = newMovie();
        movie.defineShape(rectangle(1, Qt::red, {60, 40})).defineShape(rectangle(2, Qt::blue, stage));
        swf::MovieWriter sprite;
        if (!drawnMask)
            sprite.placeObject(place(1, 1, {10, 10}));
        sprite.showFrame();
        movie.defineSprite(3, 1, sprite);
        swf::PlaceObject mask = place(1, 3);
        mask.name = QStringLiteral("mask");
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
    movie
        .doAction(assembleActions(call(QStringLiteral("clear")) + call(QStringLiteral("lineStyle"), {"2", "255"}) +
                                  call(QStringLiteral("moveTo"), {"30", "30"}) +
                                  call(QStringLiteral("lineTo"), {"40", "35"})))
        .showFrame();
    movie.doAction(assembleActions(call(QStringLiteral("lineTo"), {"75", "55"}))).showFrame();
    movie.doAction(assembleActions(call(QStringLiteral("clear")))).showFrame();
    const auto loaded = load(movie.movie());
    QVERIFY(loaded);
    playback::Player incremental(loaded);
    playback::Player full(loaded);
    QImage kept(stage, QImage::Format_ARGB32_Premultiplied);
    for (int frame = 1; frame <= 4; ++frame) {
        incremental.advance();
        full.advance();
        const QRegion repainted = incremental.render(kept);
        if (frame > 1)
            QVERIFY(!repainted.isEmpty() && repainted != QRegion(kept.rect()));
        QCOMPARE(kept, picture(full));
    }
}

QTEST_MAIN(tst_Drawing)
#include "tst_drawing.moc"
