#include "tests/playback/hostilefixtures.h"

#include "swf/bytewriter.h"
#include "swf/compress.h"
#include "swf/moviewriter.h"
#include "tests/playback/moviefixtures.h"
#include "tests/support/actionassembler.h"

namespace fixtures {

QByteArray emptyFramesMovie(int frames)
{
    swf::MovieWriter movie = newMovie();
    for (int i = 0; i < frames; ++i)
        movie.showFrame();
    return movie.movie(swf::Compression::Zlib);
}

QByteArray spritesOfEmptyFramesMovie(int sprites, int frames)
{
    swf::MovieWriter timeline;
    for (int i = 0; i < frames; ++i)
        timeline.showFrame();
    swf::MovieWriter movie = newMovie();
    for (int i = 0; i < sprites; ++i)
        movie.defineSprite(quint16(1 + i), quint16(frames), timeline);
    movie.showFrame();
    return movie.movie(swf::Compression::Zlib);
}

// The pixels are compressed once and shared by every bitmap, so that big ones are quick to write.
QByteArray bitmapsMovie(int count, QSize size)
{
    const QByteArray pixels = swf::zlibCompress(QByteArray(qsizetype(size.width()) * size.height() * 4, '\xff'));
    swf::MovieWriter movie = newMovie();
    for (int i = 0; i < count; ++i) {
        const auto bitmapId = quint16(1 + 2 * i);
        swf::ByteWriter body;
        body.u16(bitmapId).u8(5).u16(quint16(size.width())).u16(quint16(size.height())).bytes(pixels);
        movie.tag(swf::TagCode::DefineBitsLossless, body.data(), true);
        movie.defineShape(bitmapTile(bitmapId + 1, bitmapId, stage));
        movie.placeObject(place(quint16(1 + i), bitmapId + 1));
    }
    movie.showFrame();
    return movie.movie(swf::Compression::Zlib);
}

QByteArray growingStringsMovie(int doublings)
{
    swf::MovieWriter movie = newMovie();
    movie.doAction(assembleActions(QStringLiteral(R"(push "x"; store 1; pop; push 0; store 2; pop
        grow: push r:1, r:1; add2; store 1; pop; push r:2; increment; store 2; push %1; less2; if grow
        push "big", r:1; setvariable; push "n", 0; setvariable)")
                                       .arg(doublings)));
    movie.showFrame();
    movie.doAction(assembleActions(QStringLiteral(R"(push "n"; getvariable; increment; store 1; pop
        push "n", r:1; setvariable
        push "kept", r:1; add2; push "big"; getvariable; push r:1; add2; setvariable)")));
    movie.showFrame();
    movie.doAction(assembleActions(QStringLiteral("gotoframe 1; play")));
    movie.showFrame();
    return movie.movie(swf::Compression::Zlib);
}

QByteArray growingObjectsMovie(int perFrame)
{
    swf::MovieWriter movie = newMovie();
    movie.showFrame();
    movie.doAction(assembleActions(QStringLiteral(R"(push 0; store 2; pop
        grow: push 0; initobject; store 3; pop; push r:3, "next"; push "head"; getvariable; setmember
        push "head", r:3; setvariable; push r:2; increment; store 2; push %1; less2; if grow)")
                                       .arg(perFrame)));
    movie.showFrame();
    movie.doAction(assembleActions(QStringLiteral("gotoframe 1; play")));
    movie.showFrame();
    return movie.movie(swf::Compression::Zlib);
}

// A zigzag between the stage's left and right edges, each stroke a little lower than the last.
namespace {

// Edges back and forth across the stage's width, each `span` twips down or up and one off the last.
QByteArray zigzagMovie(int edges, qint32 span, int placements)
{
    const qint32 width = stage.width() * 20;
    const qint32 height = stage.height() * 20;
    swf::DefineShape shape;
    shape.id = 1;
    shape.version = 3;
    shape.bounds = swf::Rect{0, width, 0, height};
    shape.edgeBounds = shape.bounds;
    swf::FillStyle fill;
    fill.type = swf::FillType::Solid;
    fill.color = rgba(Qt::blue);
    shape.shape.styles.fills.push_back(fill);
    swf::StyleChange start;
    start.moveTo = swf::Point{0, 0};
    start.fill1 = 1;
    shape.shape.records.push_back(start);
    qint32 y = 0;
    for (int i = 0; i < edges; ++i) {
        const qint32 dy = (i % 2 == 0 ? span : -span) + (i % 3) - 1;
        shape.shape.records.push_back(swf::StraightEdge{i % 2 == 0 ? width : -width, dy});
        y += dy;
    }
    shape.shape.records.push_back(swf::StraightEdge{0, -y});
    swf::MovieWriter movie = newMovie();
    movie.defineShape(shape);
    for (int depth = 1; depth <= placements; ++depth)
        movie.placeObject(place(quint16(depth), 1));
    movie.showFrame();
    return movie.movie(swf::Compression::Zlib);
}

} // namespace

QByteArray crossingEdgesMovie(int edges) { return zigzagMovie(edges, stage.height() * 20, 1); }

QByteArray wideEdgesMovie(int edges, int placements) { return zigzagMovie(edges, 8 * 20, placements); }

QByteArray code(const QString &source) { return assembleActions(source, scriptVersion) + QByteArray(1, '\0'); }

swf::MovieWriter scriptMovie()
{
    return swf::MovieWriter(scriptVersion, swf::Rect{0, stage.width() * 20, 0, stage.height() * 20});
}

swf::MovieWriter spriteOf(const swf::PlaceObject &placement)
{
    swf::MovieWriter sprite;
    sprite.placeObject(placement).showFrame();
    return sprite;
}

QByteArray selfPlacingSprite()
{
    swf::MovieWriter movie = newMovie();
    movie.defineShape(rectangle(1, hostileSquare));
    movie.defineSprite(2, 1, spriteOf(place(1, 1)));
    movie.defineSprite(2, 1, spriteOf(place(1, 2)));
    movie.placeObject(place(1, 2)).showFrame();
    return movie.movie();
}

QByteArray spritesPlacingEachOther()
{
    swf::MovieWriter movie = newMovie();
    movie.defineShape(rectangle(1, hostileSquare));
    movie.defineSprite(2, 1, spriteOf(place(1, 1)));
    movie.defineSprite(3, 1, spriteOf(place(1, 2)));
    movie.defineSprite(2, 1, spriteOf(place(1, 3)));
    movie.placeObject(place(1, 3)).showFrame();
    return movie.movie();
}

QByteArray spriteChain(int length)
{
    swf::MovieWriter movie = newMovie();
    movie.defineShape(rectangle(1, hostileSquare));
    for (int id = 2; id < length + 2; ++id)
        movie.defineSprite(quint16(id), 1, spriteOf(place(1, quint16(id - 1))));
    movie.placeObject(place(1, quint16(length + 1))).showFrame();
    return movie.movie();
}

QByteArray nestedEmptyClips(int count)
{
    swf::MovieWriter movie = scriptMovie();
    movie.defineShape(rectangle(1, hostileSquare));
    movie.placeObject(place(1, 1));
    movie.doAction(code(QStringLiteral(R"(
        push "c"; push "_root"; getvariable; setvariable; push "i", 0; setvariable
        loop: push "i"; getvariable; push %1; less2; not; if done
        push "c"; push 1, "n", 2; push "c"; getvariable; push "createEmptyMovieClip"; callmethod; setvariable
        push "i"; push "i"; getvariable; increment; setvariable; jump loop
        done: stop)")
                            .arg(count)));
    movie.showFrame();
    return movie.movie();
}

} // namespace fixtures
