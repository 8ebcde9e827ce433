// Prints where a shape's frame goes: joining its edges into paths (once, when the shape is first
// drawn) and Qt's fill of those paths (every frame), in a 1024 x 768 picture. Crossing edges run
// corner to corner, wide ones across the width within 8 pixels of height, short ones 8 pixels each
// way. Then one shape of wide edges placed many times, and one placement scaled up.
//
//   bench_shapefill [EDGES...]   (default 10000 100000 1000000; long edges past 30 000 are skipped)

#include "render/painter.h"
#include "tests/render/renderfixtures.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <cstdio>

namespace {

constexpr QSize picture{1024, 768};
constexpr qint32 twipsPerPixel = 20;
// Long edges take Qt seconds per ten thousand: past this the figure would take minutes.
constexpr int mostLongEdges = 30000;

struct Zigzag
{
    const char *name;
    qint32 width; // twips
    qint32 height;
};

constexpr qint32 eightPixels = 8 * twipsPerPixel;
constexpr Zigzag crossing{"crossing", picture.width() * twipsPerPixel, picture.height() * twipsPerPixel};
constexpr Zigzag wide{"wide", picture.width() * twipsPerPixel, eightPixels};
constexpr Zigzag shortEdges{"short", eightPixels, eightPixels};

// Edges back and forth across `zigzag`'s width and height, short ones stepping on across the
// picture row by row; each a twip off the last in height, so that none lies on another.
std::vector<swf::ShapeRecord> edgesOf(const Zigzag &zigzag, int edges)
{
    std::vector<swf::ShapeRecord> records{fixtures::styleChange(swf::Point{0, 0}, std::nullopt, 1)};
    const bool steps = zigzag.width < picture.width() * twipsPerPixel;
    const int perRow = picture.width() * twipsPerPixel / zigzag.width;
    qint32 x = 0;
    qint32 y = 0;
    for (int i = 0; i < edges; ++i) {
        const qint32 dy = (i % 2 == 0 ? zigzag.height : -zigzag.height) + (i % 3) - 1;
        qint32 dx = steps ? zigzag.width : (i % 2 == 0 ? zigzag.width : -zigzag.width);
        if (steps && (i + 1) % perRow == 0)
            dx = -x;
        records.push_back(swf::StraightEdge{dx, dy});
        x += dx;
        y += dy;
    }
    records.push_back(swf::StraightEdge{-x, -y});
    return records;
}

struct Timing
{
    double joinMs = 0;
    double fillMs = 0;
};

Timing timeShape(const Zigzag &zigzag, int edges, const std::vector<QTransform> &placements)
{
    render::CharacterLibrary library;
    QElapsedTimer timer;
    timer.start();
    library.addShape(fixtures::shape(1, {fixtures::solidFill(swf::Rgba{0, 0, 255, 255})}, edgesOf(zigzag, edges)));
    library.shape(1);
    Timing timing;
    timing.joinMs = timer.nsecsElapsed() / 1e6;
    QImage image(picture, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    render::Painter painter(library);
    timer.restart();
    QPainter qpainter(&image);
    for (const QTransform &placement : placements)
        painter.draw(qpainter, 1, placement);
    qpainter.end();
    timing.fillMs = timer.nsecsElapsed() / 1e6;
    return timing;
}

const QTransform oneToOne = QTransform::fromScale(1.0 / twipsPerPixel, 1.0 / twipsPerPixel);

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(QByteArray(argv[i]).toInt());
    if (counts.empty())
        counts = {10000, 100000, 1000000};
    std::printf("%-34s %12s %12s\n", "one shape, drawn once", "join ms", "fill ms");
    for (const int edges : counts) {
        for (const Zigzag &zigzag : {shortEdges, wide, crossing}) {
            if (zigzag.width > eightPixels && edges > mostLongEdges) {
                std::printf("%8d %-8s edges %16s\n", edges, zigzag.name, "skipped");
                continue;
            }
            const Timing timing = timeShape(zigzag, edges, {oneToOne});
            std::printf("%8d %-8s edges %16.1f %12.1f\n", edges, zigzag.name, timing.joinMs, timing.fillMs);
        }
    }

    constexpr int placedEdges = 1000;
    std::printf("\n%-34s %12s %12s\n", "a shape of 1000 wide edges", "join ms", "fill ms");
    for (const int placements : {1, 10, 100}) {
        const Timing timing = timeShape(wide, placedEdges, std::vector<QTransform>(placements, oneToOne));
        std::printf("%8d placements %22.1f %12.1f\n", placements, timing.joinMs, timing.fillMs);
    }
    for (const qreal scale : {10.0, 90.0}) {
        const QTransform taller = QTransform::fromScale(1, scale) * oneToOne;
        const Timing timing = timeShape(wide, placedEdges, {taller});
        std::printf("%8.0fx taller %25.1f %12.1f\n", scale, timing.joinMs, timing.fillMs);
    }
    return 0;
}
