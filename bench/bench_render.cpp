// Prints frames per second for a 1024 x 736 stage tiled with 64 x 64 lossless bitmaps, four tiles to a
// shape as screen recorders write them: the whole frame and a 2 % dirty rectangle, at 1:1 and with the
// stage scaled to a larger window. Beside each figure, a plain QPainter::drawImage of the same tiles
// in the same run.
//
//   bench_render [seconds per figure]   (default 1)

#include "render/painter.h"
#include "tests/render/renderfixtures.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <cstdio>
#include <list>

namespace {

constexpr QSize stage{1024, 736};
constexpr int tile = 64;
constexpr int tilesPerSide = 2; // a shape holds 2 x 2 tiles
// Both columns and rows must divide by tilesPerSide, or the last shapes would reach past the grid.
// Here 8 x 6 shapes carry 192 tiles.
constexpr int columns = 16;
constexpr int rows = 12; // the last row hangs half over the stage's bottom edge

// The same picture twice: as library characters for render::Painter and as plain images. tiles[i]
// goes with tileOrigins[i], and index i of shapeOrigins belongs to the character id shapeId(i).
struct Scene
{
    render::CharacterLibrary library;
    // A list keeps its elements in place as it grows, so references to earlier byte arrays stay
    // valid.
    std::list<QByteArray> storage;
    std::vector<QImage> tiles;        // the same pixels, for the plain drawImage
    std::vector<QPoint> tileOrigins;  // pixels
    std::vector<QPoint> shapeOrigins; // pixels
};

// Opaque pixels, so premultiplying changes nothing. Seeds below 256 all give different pictures,
// since 7 is odd and seed * 7 then differs modulo 256.
QImage tilePicture(int seed)
{
    QImage image(tile, tile, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < tile; ++y)
        for (int x = 0; x < tile; ++x)
            image.setPixel(x, y, qRgb((x * 3 + seed * 7) % 256, (y * 5 + seed * 11) % 256, (x + y + seed) % 256));
    return image;
}

void buildScene(Scene &scene)
{
    // Bitmaps and shapes share one run of ids: four bitmaps, then the shape that uses them, so 1
    // to 4 and 5, then 6 to 9 and 10. shapeId() and the decoding loop in main rely on this order.
    quint16 nextId = 1;
    // 20 twips to a pixel, so a tile is 1280 twips wide.
    const int twips = tile * 20;
    for (int row = 0; row < rows; row += tilesPerSide) {
        for (int column = 0; column < columns; column += tilesPerSide) {
            std::vector<swf::FillStyle> fills;
            for (int r = 0; r < tilesPerSide; ++r) {
                for (int c = 0; c < tilesPerSide; ++c) {
                    const quint16 id = nextId++;
                    const QImage picture = tilePicture(id);
                    scene.library.addBitmap(fixtures::losslessRgb32(id, picture, scene.storage.emplace_back()));
                    scene.tiles.push_back(picture);
                    scene.tileOrigins.push_back({(column + c) * tile, (row + r) * tile});
                    // The offset is in twips from the shape's own corner, while tileOrigins holds
                    // pixels on the stage.
                    fills.push_back(fixtures::bitmapFill(id, swf::FillType::ClippedBitmap, c * twips, r * twips));
                }
            }
            const quint16 shapeId = nextId++;
            scene.library.addShape(
                fixtures::shape(shapeId, std::move(fills), fixtures::tileGrid(tilesPerSide, tilesPerSide, twips)));
            scene.shapeOrigins.push_back({column * tile, row * tile});
        }
    }
}

// Recomputes the id buildScene gave: index 0 is 5, index 47 is 240.
quint16 shapeId(std::size_t shapeIndex) { return quint16((shapeIndex + 1) * (tilesPerSide * tilesPerSide + 1)); }

// The clock is read before each frame, so the last one may overrun; dividing by the time really
// elapsed keeps the rate right.
template <typename Draw> double framesPerSecond(double seconds, Draw draw)
{
    QElapsedTimer timer;
    timer.start();
    int frames = 0;
    while (timer.nsecsElapsed() < qint64(seconds * 1e9)) {
        draw();
        ++frames;
    }
    return frames / (timer.nsecsElapsed() / 1e9);
}

struct Case
{
    const char *name;
    qreal scale;
    bool dirty;
};

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // Text that is not a number converts to 0 and so becomes 0.1 s.
    const double seconds = argc > 1 ? std::max(0.1, QByteArray(argv[1]).toDouble()) : 1.0;

    Scene scene;
    buildScene(scene);
    render::Painter renderer(scene.library);

    QElapsedTimer decode;
    decode.start();
    // i / 4 skips the shape ids: i = 3 asks for bitmap 4, i = 4 for bitmap 6.
    for (std::size_t i = 0; i < scene.tiles.size(); ++i)
        scene.library.bitmaps().image(int(i + 1 + i / (tilesPerSide * tilesPerSide)));
    std::printf("decoding %zu tiles of %d x %d (zlib, RGB24): %.1f ms\n\n", scene.tiles.size(), tile, tile,
                decode.nsecsElapsed() / 1e6);

    const Case cases[] = {
        {"1:1, full frame", 1.0, false},
        {"1:1, 2 % dirty rectangle", 1.0, true},
        {"scaled 1.3x, full frame", 1.3, false},
        {"scaled 1.3x, 2 % dirty rectangle", 1.3, true},
    };
    std::printf("%-34s %14s %20s\n", "frames per second", "render::Painter", "plain drawImage");
    for (const Case &c : cases) {
        // Rounded to whole pixels: 1331 x 957 at 1.3.
        const QSize output = (QSizeF(stage) * c.scale).toSize();
        QImage frame(output, QImage::Format_ARGB32_Premultiplied);
        frame.fill(Qt::white);
        // 2 % of the output, a square near the middle.
        const int side = int(std::sqrt(0.02 * output.width() * output.height()));
        // At 1:1 this is a 122 pixel square at (472, 328), which touches nine tiles in four
        // shapes.
        const QRect dirty(output.width() / 2 - side / 3, output.height() / 2 - side / 3, side, side);
        // Run inside both timed loops, so clearing the background costs each side the same. A new
        // QPainter has no clip, hence the call for every frame.
        const auto begin = [&](QPainter &painter) {
            if (c.dirty)
                painter.setClipRect(dirty);
            painter.fillRect(c.dirty ? dirty : frame.rect(), Qt::white);
        };
        const double ours = framesPerSecond(seconds, [&] {
            QPainter painter(&frame);
            begin(painter);
            for (std::size_t i = 0; i < scene.shapeOrigins.size(); ++i) {
                const QPointF origin = QPointF(scene.shapeOrigins[i]) * c.scale;
                // Twips to output pixels: at 1.3 the factor is 0.065, so a tile covers 83.2
                // pixels. The origin is already in scaled pixels.
                renderer.draw(painter, shapeId(i),
                              QTransform(c.scale / 20, 0, 0, c.scale / 20, origin.x(), origin.y()));
            }
        });
        const double plain = framesPerSecond(seconds, [&] {
            QPainter painter(&frame);
            begin(painter);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.scale(c.scale, c.scale);
            for (std::size_t i = 0; i < scene.tiles.size(); ++i)
                painter.drawImage(scene.tileOrigins[i], scene.tiles[i]);
        });
        std::printf("%-34s %14.1f %20.1f\n", c.name, ours, plain);
    }
    return 0;
}
