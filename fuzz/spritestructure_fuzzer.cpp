// Turns the input into a small movie of sprites placing each other, written with the SWF writer, and
// plays and paints a few frames of it: character ids that repeat or name themselves, sprites that
// place what is defined later or not at all, masks, removals and moves on shared depths, long chains,
// and scripts that nest or attach clips.

#include "playback/movie.h"
#include "playback/player.h"
#include "swf/bytewriter.h"
#include "swf/moviewriter.h"
#include "tests/playback/moviefixtures.h"
#include "tests/support/actionassembler.h"

#include <QByteArray>
#include <QImage>

#include <cstdint>

namespace {

constexpr quint16 shapeId = 1;
constexpr int spriteIds = 8; // sprites take ids 2 to 9, so that they repeat and refer to each other

class Input
{
public:
    Input(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
    // The next byte, 0 once the input is used up.
    int next() { return m_at < m_size ? m_data[m_at++] : 0; }
    bool atEnd() const { return m_at >= m_size; }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_at = 0;
};

// One frame's display-list commands on a few depths.
void writeFrame(Input &in, swf::MovieWriter &timeline)
{
    const int commands = in.next() % 4;
    for (int i = 0; i < commands; ++i) {
        const int flags = in.next();
        const quint16 depth = quint16(1 + flags % 4);
        if (flags & 0x80) {
            timeline.removeObject2(depth);
            continue;
        }
        swf::PlaceObject placement =
            fixtures::place(depth, quint16(shapeId + in.next() % (spriteIds + 2)), {in.next() % 40, in.next() % 30});
        placement.version = 2;
        placement.move = flags & 0x10;
        if (flags & 0x20)
            placement.clipDepth = quint16(depth + 1 + (flags >> 6));
        if (flags & 0x40)
            placement.name = QStringLiteral("c%1").arg(depth);
        timeline.placeObject(placement);
    }
    timeline.showFrame();
}

void defineSprite(Input &in, swf::MovieWriter &movie)
{
    const quint16 id = quint16(shapeId + 1 + in.next() % spriteIds);
    const int frames = 1 + in.next() % 3;
    swf::MovieWriter sprite;
    for (int frame = 0; frame < frames; ++frame)
        writeFrame(in, sprite);
    movie.defineSprite(id, quint16(frames), sprite);
}

// Sprites past the ones above, each placing the one before: deeper than the engine nests, at times.
void defineChain(Input &in, swf::MovieWriter &movie, quint16 &top)
{
    const int length = (in.next() & 0x7F) * 4;
    quint16 inner = shapeId;
    for (int i = 0; i < length; ++i) {
        const quint16 id = quint16(100 + i);
        swf::MovieWriter sprite;
        sprite.placeObject(fixtures::place(1, inner)).showFrame();
        movie.defineSprite(id, 1, sprite);
        inner = id;
    }
    top = inner;
}

QByteArray script(Input &in)
{
    switch (in.next() % 3) {
    case 1:
        return assembleActions(QStringLiteral(R"(
            push "c"; push "_root"; getvariable; setvariable; push "i", 0; setvariable
            loop: push "i"; getvariable; push %1; less2; not; if done
            push "c"; push 1, "n", 2; push "c"; getvariable; push "createEmptyMovieClip"; callmethod; setvariable
            push "i"; push "i"; getvariable; increment; setvariable; jump loop
            done:)")
                                   .arg(in.next() * 8));
    case 2:
        return assembleActions(QStringLiteral(R"(push %1, "a", "s%2", 3; push "_root"; getvariable;
            push "attachMovie"; callmethod; pop)")
                                   .arg(in.next() % 8)
                                   .arg(shapeId + 1 + in.next() % spriteIds));
    default:
        return {};
    }
}

QByteArray writeMovie(Input &in)
{
    swf::MovieWriter movie = fixtures::newMovie();
    movie.defineShape(fixtures::rectangle(shapeId, Qt::red));
    const int sprites = in.next() % 12;
    for (int i = 0; i < sprites; ++i)
        defineSprite(in, movie);
    swf::ByteWriter exports;
    exports.u16(spriteIds);
    for (int id = shapeId + 1; id <= shapeId + spriteIds; ++id)
        exports.u16(quint16(id)).string(QStringLiteral("s%1").arg(id));
    movie.tag(swf::TagCode::ExportAssets, exports.data());
    quint16 chainTop = shapeId;
    defineChain(in, movie, chainTop);
    movie.placeObject(fixtures::place(5, chainTop));
    for (int frame = 0; frame < 3 && !in.atEnd(); ++frame) {
        if (const QByteArray code = script(in); !code.isEmpty())
            movie.doAction(code + QByteArray(1, '\0'));
        writeFrame(in, movie);
    }
    return movie.movie();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Input in(data, size);
    const auto loaded = playback::Movie::load(writeMovie(in));
    if (!loaded.movie)
        return 0;
    playback::Player player(loaded.movie);
    QImage image(64, 48, QImage::Format_ARGB32_Premultiplied);
    for (int frame = 1; frame <= 8; ++frame) {
        player.render(image, playback::Quality::Low);
        player.advance();
    }
    player.gotoFrame(2);
    player.render(image);
    return 0;
}
