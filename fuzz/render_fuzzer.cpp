// Loads every drawable definition of a movie into the drawing layer and draws each character, at
// two ratios and under a colour transform, then builds its clip path.

#include "render/characterloader.h"
#include "render/painter.h"

#include "swf/movie.h"

#include <QByteArray>
#include <QImage>
#include <QPainter>

#include <cstdint>
#include <set>

namespace {

// Each character costs two drawings and a clip path, so this bounds the time spent on one input
// however many it defines.
constexpr int maxCharactersDrawn = 64;

void loadAll(render::CharacterLibrary &library, const std::vector<swf::Tag> &tags, std::set<quint16> &ids)
{
    for (const swf::Tag &tag : tags) {
        // The id is the first two bytes of the body, low byte first: 05 01 is 261. The size test
        // keeps shorter bodies from being read, and the set drops ids defined twice.
        if (render::loadCharacter(library, tag) == render::LoadResult::Added && tag.body.size() >= 2)
            ids.insert(quint16(quint8(tag.body[0]) | (quint8(tag.body[1]) << 8)));
        // Nested tags are searched whether or not their parent was itself a character.
        loadAll(library, tag.children, ids);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray file = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    swf::ParseLimits limits;
    limits.maxUncompressedSize = 16 * 1024 * 1024;
    const swf::Result<swf::Movie> movie = swf::parseMovie(file, limits);
    if (!movie)
        return 0;
    render::CharacterLibrary library;
    std::set<quint16> ids;
    loadAll(library, movie->tags, ids);

    QImage canvas(64, 64, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    render::Painter renderer(library);
    // Shrinks about twentyfold with a slight skew, so that large coordinates reach the 64 × 64
    // canvas: (1000, 0) lands on (53.5, 12.25).
    const QTransform world(0.05, 0.01, -0.02, 0.05, 3.5, 2.25);
    const render::ColorTransform colors{{200, 256, 300, 128}, {10, -20, 0, 40}};
    int drawn = 0;
    for (const quint16 id : ids) {
        if (++drawn > maxCharactersDrawn)
            break;
        renderer.draw(painter, id, world, {}, 0);
        renderer.draw(painter, id, world, colors, 40000);
        renderer.clipPath(id, world, 65535);
    }
    return 0;
}
