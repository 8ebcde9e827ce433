/*
 * Checks how render::buildShape turns a flat list of shape records into layers of fill and stroke
 * paths. The tests make records with the fixtures or by hand, build the shape with a table of
 * solid fills or one line style, and then mostly probe the resulting painter paths with points, so
 * that the order and direction of the outline do not matter. Style numbers in the records count
 * from 1, with 0 for no style, while the style of a path and of a probe counts from 0. A data
 * function and the test of the same name form a pair, run once for each row.
 */
#include "render/shapeconversion.h"
#include "tests/render/renderfixtures.h"

#include <QtTest>

using fixtures::styleChange;

namespace {

using Records = std::vector<swf::ShapeRecord>;
struct Probe
{
    QPoint point;
    int style; // index of the fill whose region holds the point, -1 for none
};
using Probes = QList<Probe>;

// The red channel tells the fills apart: index 1 gets 40 and index 5 gets 200. The cast wraps from
// index 7 on, where 280 becomes 24.
std::vector<swf::FillStyle> solidFills(int count)
{
    std::vector<swf::FillStyle> fills;
    for (int i = 0; i < count; ++i)
        fills.push_back(fixtures::solidFill({quint8(40 * i), 0, 0, 255}));
    return fills;
}

// Gives the style of the one region that contains the point, -1 when none does and -2 when more
// than one does. The search goes on after a hit, because an overlap shows only when the remaining
// paths are tried too.
int styleAt(const render::ShapeGraphic &graphic, QPointF point)
{
    int found = -1;
    for (const render::ShapeLayer &layer : graphic.layers) {
        for (const render::StyledPath &path : layer.fillPaths) {
            if (path.path.contains(point)) {
                if (found >= 0)
                    return -2; // two regions overlap: the tiles would be drawn twice
                found = int(path.style);
            }
        }
    }
    return found;
}

// The order of the parts is the order of the records, and so decides which styles are in force for
// an edge.
Records concat(std::initializer_list<Records> parts)
{
    Records all;
    for (const Records &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

} // namespace

// The macro specialises a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Records)
Q_DECLARE_METATYPE(Probes)

class tst_ShapePaths : public QObject
{
    Q_OBJECT

private slots:
    void edgesBecomeRegionsPerFillStyle_data()
    {
        QTest::addColumn<Records>("records");
        // The size of the fill table given to buildShape; regions is the number of fill paths
        // expected over the layers together.
        QTest::addColumn<int>("styles");
        QTest::addColumn<int>("regions");
        QTest::addColumn<Probes>("probes");

        // The shared edge lies at x = 1280, and the probes at 1279 and 1281 pin it from both
        // sides. The second tile ends at 2560, so 2600 is outside.
        QTest::newRow("two tiles sharing an edge")
            << fixtures::tileGrid(2, 1, 1280) << 2 << 2
            << Probes{{{640, 640}, 0}, {{1920, 640}, 1}, {{1281, 10}, 1}, {{1279, 10}, 0}, {{2600, 640}, -1}};
        QTest::newRow("three by two tiles")
            << fixtures::tileGrid(3, 2, 200) << 6 << 6
            << Probes{{{100, 100}, 0}, {{300, 100}, 1}, {{500, 100}, 2}, {{100, 300}, 3}, {{500, 300}, 5}};
        // The same rectangle, each edge on its own and out of order.
        QTest::newRow("edges in any order")
            << Records{styleChange(swf::Point{100, 0}, 0, 1),   swf::StraightEdge{0, 100},
                       styleChange(swf::Point{0, 100}, 0, 1),   swf::StraightEdge{0, -100},
                       styleChange(swf::Point{100, 100}, 0, 1), swf::StraightEdge{-100, 0},
                       styleChange(swf::Point{0, 0}, 0, 1),     swf::StraightEdge{100, 0}}
            << 1 << 1 << Probes{{{50, 50}, 0}, {{150, 50}, -1}};
        // This outline runs down, right, up and left, so the inside lies on the other side of each
        // edge than in the rows above and is named by the first style number instead of the
        // second.
        QTest::newRow("the fill0 side reversed")
            << Records{styleChange(swf::Point{0, 0}, 1, 0), swf::StraightEdge{0, 100}, swf::StraightEdge{100, 0},
                       swf::StraightEdge{0, -100}, swf::StraightEdge{-100, 0}}
            << 1 << 1 << Probes{{{50, 50}, 0}};
        // Both rectangles use style 1 and end up in one path. The point (150, 150) lies in both,
        // and two crossings cancel out.
        QTest::newRow("a hole in even-odd")
            << concat({fixtures::rectangle(0, 0, 300, 300, 1), fixtures::rectangle(100, 100, 100, 100, 1)}) << 1 << 1
            << Probes{{{50, 50}, 0}, {{150, 150}, -1}};
        // The curve runs from (0, 0) to (100, 100) with its control point at (100, 0), and passes
        // through (75, 25) halfway. The probe (98, 2) is inside the control corner but beyond the
        // curve, so a straight-cornered result would fail.
        QTest::newRow("a curved edge") << Records{styleChange(swf::Point{0, 0}, 0, 1), swf::CurvedEdge{100, 0, 0, 100},
                                                  swf::StraightEdge{-100, 0}, swf::StraightEdge{0, -100}}
                                       << 1 << 1 << Probes{{{60, 40}, 0}, {{98, 2}, -1}};
        // The extra edge at x = 100 separates style 1 from itself, so both halves must stay filled
        // and count as one region.
        QTest::newRow("one style on both sides of an edge")
            << concat({fixtures::rectangle(0, 0, 200, 100, 1),
                       {styleChange(swf::Point{100, 0}, 1, 1), swf::StraightEdge{0, 100}}})
            << 1 << 1 << Probes{{{50, 50}, 0}, {{150, 50}, 0}};
        // The two edges enclose no area, so no path may be left for the style.
        QTest::newRow("out and back along one line")
            << Records{styleChange(swf::Point{0, 0}, 0, 1), swf::StraightEdge{0, 100}, swf::StraightEdge{0, -100}} << 1
            << 0 << Probes{};
        // Two sides of a triangle are not closed by an implied third one, so (90, 10) stays
        // unfilled.
        QTest::newRow("edges that never close")
            << Records{styleChange(swf::Point{0, 0}, 0, 1), swf::StraightEdge{100, 0}, swf::StraightEdge{0, 100}} << 1
            << 0 << Probes{{{90, 10}, -1}};
        // Style 7 with a table of one fill must be dropped, not looked up.
        QTest::newRow("a style beyond the table")
            << fixtures::rectangle(0, 0, 100, 100, 7) << 1 << 0 << Probes{{{50, 50}, -1}};
        QTest::newRow("no styles at all") << fixtures::rectangle(0, 0, 100, 100, 1) << 0 << 0 << Probes{{{50, 50}, -1}};
        QTest::newRow("no records") << Records{} << 2 << 0 << Probes{};
    }
    void edgesBecomeRegionsPerFillStyle()
    {
        QFETCH(Records, records);
        QFETCH(int, styles);
        QFETCH(int, regions);
        QFETCH(Probes, probes);

        const render::ShapeGraphic graphic = render::buildShape(fixtures::shape(1, solidFills(styles), records));

        int found = 0;
        for (const render::ShapeLayer &layer : graphic.layers)
            found += int(layer.fillPaths.size());
        QCOMPARE(found, regions);
        for (const Probe &probe : probes)
            QCOMPARE(styleAt(graphic, probe.point), probe.style);
    }

    void newStylesInTheMiddleStartALayer()
    {
        swf::StyleChange second = styleChange(swf::Point{0, 0}, 0, 0);
        // From this record on, style 1 means the first entry of the new table, which has one fill
        // and no line styles.
        second.newStyles = swf::ShapeStyles{solidFills(1), {}};
        const Records records =
            concat({fixtures::rectangle(0, 0, 100, 100, 1), {second}, fixtures::rectangle(50, 0, 100, 100, 1)});

        const render::ShapeGraphic graphic = render::buildShape(fixtures::shape(1, solidFills(2), records));

        QCOMPARE(graphic.layers.size(), 2u);
        // The rectangles span x from 0 to 100 and from 50 to 150, so 125 belongs to the second
        // alone. styleAt would be no help here, as the layers are meant to overlap between 50 and
        // 100.
        QVERIFY(graphic.layers[0].fillPaths[0].path.contains(QPointF(25, 50)));
        QVERIFY(!graphic.layers[0].fillPaths[0].path.contains(QPointF(125, 50)));
        QVERIFY(graphic.layers[1].fillPaths[0].path.contains(QPointF(125, 50)));
    }

    void sharedEdgesGoWithTheRegionDrawnFirst()
    {
        const render::ShapeGraphic graphic =
            render::buildShape(fixtures::shape(1, solidFills(2), fixtures::tileGrid(2, 1, 100)));

        const auto &paths = graphic.layers.at(0).fillPaths;
        // The common edge is the vertical line from (100, 0) to (100, 100), hence a width of 0.
        // Only the first path lists it.
        QCOMPARE(paths.at(0).sharedEdges.boundingRect(), QRectF(100, 0, 0, 100));
        QVERIFY(paths.at(1).sharedEdges.isEmpty());
    }

    void linesFollowTheirStyleAndCloseWhereTheyMeet_data()
    {
        QTest::addColumn<Records>("records");
        QTest::addColumn<int>("subpaths");
        QTest::addColumn<bool>("closed");

        QTest::newRow("a closed outline") << fixtures::rectangle(0, 0, 100, 100, 0, 1) << 1 << true;
        QTest::newRow("an open polyline") << Records{styleChange(swf::Point{0, 0}, std::nullopt, std::nullopt, 1),
                                                     swf::StraightEdge{100, 0}, swf::StraightEdge{0, 100}}
                                          << 1 << false;
        // The second style change gives no line style, so style 1 stays in force and both lines
        // land in the same stroke path as separate subpaths.
        QTest::newRow("a move starts another line")
            << Records{styleChange(swf::Point{0, 0}, std::nullopt, std::nullopt, 1), swf::StraightEdge{100, 0},
                       styleChange(swf::Point{0, 50}, std::nullopt, std::nullopt), swf::StraightEdge{100, 0}}
            << 2 << false;
    }
    void linesFollowTheirStyleAndCloseWhereTheyMeet()
    {
        QFETCH(Records, records);
        QFETCH(int, subpaths);
        QFETCH(bool, closed);
        swf::LineStyle line;
        line.width = 40;

        const render::ShapeGraphic graphic = render::buildShape(fixtures::shape(1, {}, records, {line}));

        QCOMPARE(graphic.layers.size(), 1u);
        const QPainterPath &path = graphic.layers[0].strokePaths.at(0).path;
        QCOMPARE(path.toSubpathPolygons().size(), subpaths);
        // The last and the first element of the whole path are compared, so a row with several
        // subpaths can only expect false.
        const QPointF last = path.elementAt(path.elementCount() - 1);
        QCOMPARE(last == QPointF(path.elementAt(0)), closed);
    }
};

// Painter paths need no window system, so a core application is enough. The moc output is included
// because the test class is declared in this source file.
QTEST_GUILESS_MAIN(tst_ShapePaths)
#include "tst_shapepaths.moc"
