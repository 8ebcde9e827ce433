/*
 * Builds the bytes of small SWF movies for the frame tests. A movie is written in two passes: the
 * first defines one rectangle for each distinct colour, the second goes through the frames, puts
 * the right rectangle on the stage, adds the frame's script and ends the frame. The helpers turn
 * colours, sizes and frame descriptions into the records that the writer takes.
 */
#include "tests/oracle/fixturemovies.h"

#include "swf/actionwriter.h"
#include "swf/bytewriter.h"
#include "swf/moviewriter.h"

#include <QHash>

#include <algorithm>

namespace fixtures {

namespace {

using swf::ActionCode;
using swf::ByteWriter;

constexpr quint8 version = 8;
// The rate is a fixed-point number with eight fraction bits, so 12 frames a second are stored as
// 3072.
constexpr quint16 frameRate8_8 = 12 * 256;
constexpr quint16 depth = 1;
constexpr quint32 usesActionScript3 = 0x08;

swf::Rgba rgb(const QColor &colour) { return {quint8(colour.red()), quint8(colour.green()), quint8(colour.blue())}; }

// SWF measures in twips, 20 to a pixel: a stage 64 wide becomes 1280. The order is left, right,
// top, bottom.
swf::Rect stageRect(QSize stage) { return {0, stage.width() * 20, 0, stage.height() * 20}; }

// A DefineShape body: a rectangle over the whole stage filled with the colour. The move and every
// edge take the field width of the widest edge, so the bytes stay those the frame tests know.
QByteArray rectangleShape(quint16 id, qint32 width, qint32 height, const QColor &colour)
{
    ByteWriter body;
    body.u16(id).rect({0, width, 0, height});
    body.u8(1).u8(quint8(swf::FillType::Solid)).rgb(rgb(colour)); // one fill style
    body.u8(0);                                                   // no line styles

    const int bits = std::max({ByteWriter::signedBits(width), ByteWriter::signedBits(height),
                               ByteWriter::signedBits(-width), ByteWriter::signedBits(-height)});
    body.ubits(1, 4).ubits(0, 4); // fill and line style index bits
    // Style change: fill style 1, move to (0, 0).
    body.ubits(0b000101, 6).ubits(quint32(bits), 5).sbits(0, bits).sbits(0, bits).ubits(1, 1);
    const struct
    {
        qint32 dx, dy;
    } edges[] = {{width, 0}, {0, height}, {-width, 0}, {0, -height}};
    for (const auto &edge : edges) {
        // The format stores the field width less two, and readers add the two back.
        body.ubits(0b11, 2).ubits(quint32(bits - 2), 4); // edge, straight
        body.flag(false).flag(edge.dx == 0);             // not a general line: vertical or horizontal
        // A straight edge along one axis stores one distance, so the one that is not zero is
        // written.
        body.sbits(edge.dx ? edge.dx : edge.dy, bits);
    }
    body.ubits(0, 6); // end of shape
    return body.data();
}

// With move set, the shape takes the place of the one already at this depth; without it, the depth
// must still be empty.
swf::PlaceObject place(quint16 id, bool replace)
{
    swf::PlaceObject place;
    place.version = 2;
    place.depth = depth;
    place.characterId = id;
    place.move = replace;
    return place;
}

// Actions run in the order written: the fixed traces, the random ones, then the load.
QByteArray frameScript(const Frame &frame)
{
    swf::ActionWriter script;
    for (const QString &line : frame.traces)
        script.pushString(line).simple(ActionCode::Trace);
    for (int i = 0; i < frame.randomTraces; ++i)
        script.pushString(QStringLiteral("1000000")).simple(ActionCode::RandomNumber).simple(ActionCode::Trace);
    if (!frame.load.isEmpty())
        script.getUrl(frame.load, QStringLiteral("_level%1").arg(frame.loadLevel));
    // A frame with nothing to do gives an empty array instead of a lone end marker, so the caller
    // can leave the script tag out.
    return script.data().isEmpty() ? QByteArray() : script.end().data();
}

} // namespace

QByteArray movie(QSize stage, const QList<Frame> &frames)
{
    const swf::Rect stageArea = stageRect(stage);
    swf::MovieWriter movie(version, stageArea, frameRate8_8);
    movie.setBackgroundColor(rgb(QColor(10, 20, 60)));
    QHash<QRgb, quint16> shapes;
    for (const Frame &frame : frames) {
        // Red, blue, red define two shapes, with ids 1 and 2, and the third frame uses the first
        // again. Frames without a colour define none.
        if (!frame.fill.isValid() || shapes.contains(frame.fill.rgb()))
            continue;
        const quint16 id = quint16(shapes.size() + 1);
        shapes.insert(frame.fill.rgb(), id);
        movie.tag(swf::TagCode::DefineShape, rectangleShape(id, stageArea.width(), stageArea.height(), frame.fill));
    }
    // Turns true with the first shape placed, from where on shapes replace one another. A frame
    // without a colour keeps showing the previous one.
    bool placed = false;
    for (const Frame &frame : frames) {
        if (frame.fill.isValid()) {
            movie.placeObject(place(shapes.value(frame.fill.rgb()), placed));
            placed = true;
        }
        if (const QByteArray script = frameScript(frame); !script.isEmpty())
            movie.doAction(script);
        movie.showFrame();
    }
    return movie.movie();
}

// ActionScript 3 needs both version 9 and the flag in the file attributes, which the format wants
// as the first tag.
QByteArray actionScript3Movie(QSize stage, const QColor &background)
{
    return swf::MovieWriter(9, stageRect(stage), frameRate8_8)
        .fileAttributes(usesActionScript3)
        .setBackgroundColor(rgb(background))
        .showFrame()
        .movie();
}

} // namespace fixtures
