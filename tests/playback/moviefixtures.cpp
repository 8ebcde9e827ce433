#include "tests/playback/moviefixtures.h"
#include "swf/actionwriter.h"
#include "swf/bytewriter.h"
#include "swf/moviewriter.h"

#include <QtTest>

namespace fixtures {

swf::MovieWriter newMovie()
{
    swf::MovieWriter movie(10, swf::Rect{0, stage.width() * 20, 0, stage.height() * 20});
    movie.setBackgroundColor(rgba(Qt::white));
    return movie;
}

swf::Rgba rgba(const QColor &color)
{
    return swf::Rgba{quint8(color.red()), quint8(color.green()), quint8(color.blue()), quint8(color.alpha())};
}

namespace {

swf::DefineShape rectangleWithFill(quint16 id, const swf::FillStyle &fill, QSize size)
{
    const qint32 w = size.width() * 20;
    const qint32 h = size.height() * 20;
    swf::DefineShape shape;
    shape.id = id;
    // DefineShape3 is the first kind whose colours carry alpha, so a translucent colour keeps it.
    shape.version = 3;
    shape.bounds = swf::Rect{0, w, 0, h};
    shape.edgeBounds = shape.bounds;
    shape.shape.styles.fills.push_back(fill);
    swf::StyleChange start;
    start.moveTo = swf::Point{0, 0};
    // Fill styles count from 1, and 0 means no fill. The edges run right, down, left and up, which
    // keeps the inside on their right, the side fill1 paints.
    start.fill1 = 1;
    shape.shape.records = {start, swf::StraightEdge{w, 0}, swf::StraightEdge{0, h}, swf::StraightEdge{-w, 0},
                           swf::StraightEdge{0, -h}};
    return shape;
}

} // namespace

swf::DefineShape rectangle(quint16 id, const QColor &color, QSize size)
{
    swf::FillStyle fill;
    fill.type = swf::FillType::Solid;
    fill.color = rgba(color);
    return rectangleWithFill(id, fill, size);
}

swf::DefineShape bitmapTile(quint16 id, quint16 bitmapId, QSize size)
{
    swf::FillStyle fill;
    fill.type = swf::FillType::NonSmoothedClippedBitmap;
    fill.bitmapId = bitmapId;
    // A bitmap fill's matrix goes from bitmap pixels to twips, so a scale of 20 draws one bitmap
    // pixel on one stage pixel.
    fill.matrix.scaleX = 20;
    fill.matrix.scaleY = 20;
    return rectangleWithFill(id, fill, size);
}

void defineSolidBitmap(swf::MovieWriter &movie, quint16 id, QSize size, const QColor &color)
{
    swf::DefineBitsLossless bitmap;
    bitmap.id = id;
    bitmap.version = 1;
    bitmap.format = swf::LosslessFormat::Rgb32;
    bitmap.width = quint16(size.width());
    bitmap.height = quint16(size.height());
    QByteArray pixels;
    for (int i = 0; i < size.width() * size.height(); ++i) {
        pixels.append(char(0xFF));
        pixels.append(char(color.red()));
        pixels.append(char(color.green()));
        pixels.append(char(color.blue()));
    }
    movie.defineBitsLossless(bitmap, pixels);
}

swf::Matrix at(QPoint pixels)
{
    swf::Matrix matrix;
    matrix.translateX = pixels.x() * 20;
    matrix.translateY = pixels.y() * 20;
    return matrix;
}

swf::PlaceObject place(quint16 depth, quint16 characterId, QPoint pixels)
{
    swf::PlaceObject place;
    place.version = 2;
    place.depth = depth;
    place.characterId = characterId;
    place.matrix = at(pixels);
    return place;
}

// No character is given, so whatever already sits at `depth` changes its position.
swf::PlaceObject move(quint16 depth, QPoint pixels)
{
    swf::PlaceObject place;
    place.version = 2;
    place.depth = depth;
    place.move = true;
    place.matrix = at(pixels);
    return place;
}

// No matrix is given, so the new character takes the position of the one it replaces.
swf::PlaceObject replace(quint16 depth, quint16 characterId)
{
    swf::PlaceObject place;
    place.version = 2;
    place.depth = depth;
    place.move = true;
    place.characterId = characterId;
    return place;
}

QByteArray undecodableBitmapMovie()
{
    swf::MovieWriter movie = newMovie();
    swf::ByteWriter body;
    body.u16(1).u8(5).u16(8).u16(8).bytes(QByteArray("not zlib at all"));
    movie.tag(swf::TagCode::DefineBitsLossless, body.data());
    movie.defineShape(bitmapTile(2, 1, {8, 8}));
    movie.showFrame();
    movie.placeObject(place(1, 2, {10, 10})).showFrame();
    return movie.movie();
}

QByteArray endlessScriptMovie()
{
    swf::MovieWriter movie = newMovie();
    movie.defineShape(rectangle(1, Qt::red, stage));
    movie.placeObject(place(1, 1)).showFrame();
    movie.doAction(swf::ActionWriter().record(0x99, QByteArray("\xfb\xff", 2)).end().data()); // jump to itself
    movie.showFrame();
    return movie.movie();
}

std::shared_ptr<const playback::Movie> load(const QByteArray &bytes)
{
    const playback::LoadResult loaded = playback::Movie::load(bytes);
    if (!loaded.movie)
        qWarning() << "fixture not loaded:" << playback::failureText(*loaded.failure);
    return loaded.movie;
}

QImage picture(playback::Player &player, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    player.render(image);
    return image;
}

// A red button over the stage's left half, whose release action goes to a green second frame.
QByteArray buttonMovie()
{
    const QSize size(768, 576);
    swf::MovieWriter movie(6, swf::Rect{0, size.width() * 20, 0, size.height() * 20});
    movie.setBackgroundColor({255, 255, 255, 255});
    movie.defineShape(rectangle(1, QColor(255, 0, 0), {384, 576}));
    movie.defineShape(rectangle(2, QColor(0, 160, 0), size));
    swf::ByteWriter button;
    button.u16(20).u8(0);
    swf::ByteWriter records;
    for (quint8 state : {quint8(0x1), quint8(0x2), quint8(0x4), quint8(0x8)})
        records.u8(state).u16(1).u16(state).matrix({}).colorTransform({}, true);
    records.u8(0);
    button.u16(0).bytes(records.data());
    button.u16(0).u16(0x0008).bytes(swf::ActionWriter().gotoFrame(1).play().end().data());
    QByteArray body = button.data();
    // The offset to the first condition action counts from its own field.
    const quint16 offset = quint16(records.data().size() + 2);
    body[3] = char(offset & 0xFF);
    body[4] = char(offset >> 8);
    movie.tag(swf::TagCode::DefineButton2, body);
    const swf::PlaceObject red = place(1, 20);
    movie.placeObject(red);
    movie.doAction(swf::ActionWriter().stop().end().data());
    movie.showFrame();
    movie.removeObject2(1);
    swf::PlaceObject green = red;
    green.characterId = 2;
    movie.placeObject(green);
    movie.doAction(swf::ActionWriter().stop().end().data());
    movie.showFrame();
    return movie.movie();
}

} // namespace fixtures
