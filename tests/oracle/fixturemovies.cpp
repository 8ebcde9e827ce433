/*
 * Writes small SWF movies tag by tag from a list of frames. movie() first defines one rectangle
 * for each distinct fill colour and then writes the frames, each as an optional placement, an
 * optional script and a ShowFrame tag, because a shape must be defined before it is placed. All
 * shapes share one depth, so a new one takes the place of the last. actionScript3Movie() writes a
 * single frame with nothing on it but the background.
 */
#include "tests/oracle/fixturemovies.h"

#include "oracle/swfwriter.h"

#include <QHash>

namespace fixtures {

namespace {

using namespace oracle::swf;

constexpr int version = 8;
constexpr double frameRate = 12;
constexpr quint16 depth = 1;
constexpr quint8 placeHasCharacter = 0x02;
constexpr quint8 placeMove = 0x01;
constexpr quint8 solidFill = 0x00;
constexpr quint16 fileAttributesTag = 69;
constexpr quint32 usesActionScript3 = 0x08;

QByteArray rgb(const QColor &colour)
{
    QByteArray out;
    for (const int channel : {colour.red(), colour.green(), colour.blue()})
        out.append(char(channel));
    return out;
}

// A rectangle over the whole stage filled with the colour.
QByteArray rectangleShape(quint16 id, qint32 width, qint32 height, const QColor &colour)
{
    QByteArray body;
    appendU16(body, id);
    body += rect(width, height);
    body += char(1) + QByteArray(1, char(solidFill)) + rgb(colour); // one fill style
    body += char(0);                                                // no line styles

    // One width has to serve every edge, in both directions: 64 pixels are 1280 twips, which need
    // 12 bits with the sign.
    const int bits = signedBits({width, height, -width, -height});
    BitWriter shape;
    shape.put(1, 4); // fill style index bits
    shape.put(0, 4); // line style index bits
    // Style change: fill style 1, move to (0, 0).
    shape.put(0b000101, 6);
    shape.put(quint32(bits), 5);
    shape.putSigned(0, bits);
    shape.putSigned(0, bits);
    shape.put(1, 1);
    const struct
    {
        qint32 dx, dy;
    } edges[] = {{width, 0}, {0, height}, {-width, 0}, {0, -height}};
    for (const auto &edge : edges) {
        shape.put(0b11, 2); // edge, straight
        // The format stores the bit count less two, so 12 bits are written as 10.
        shape.put(quint32(bits - 2), 4);
        shape.put(0, 1); // not a general line: vertical or horizontal
        // Each edge has exactly one nonzero part, so dx alone tells horizontal (0) from vertical
        // (1).
        shape.put(edge.dx ? 0 : 1, 1);
        shape.putSigned(edge.dx ? edge.dx : edge.dy, bits);
    }
    shape.put(0, 6); // end of shape
    return tag(DefineShapeTag, body + shape.finish());
}

QByteArray place(quint16 id, bool replace)
{
    // Once something stands at this depth, both flags are set, giving 0x03, which swaps the
    // character there for the new one.
    QByteArray body(1, char(placeHasCharacter | (replace ? placeMove : 0)));
    appendU16(body, depth);
    appendU16(body, id);
    return tag(PlaceObject2Tag, body);
}

QByteArray frameScript(const Frame &frame)
{
    QByteArray script;
    for (const QString &line : frame.traces)
        script += pushStrings({line}) + action(TraceAction);
    for (int i = 0; i < frame.randomTraces; ++i)
        script += pushStrings({QStringLiteral("1000000")}) + action(RandomNumberAction) + action(TraceAction);
    if (!frame.load.isEmpty()) {
        QByteArray load;
        appendString(load, frame.load);
        appendString(load, QStringLiteral("_level%1").arg(frame.loadLevel));
        script += action(GetUrlAction, load);
    }
    // A frame without actions gets no script tag at all.
    return script.isEmpty() ? script : tag(DoActionTag, script + action(EndAction));
}

} // namespace

QByteArray movie(QSize stage, const QList<Frame> &frames)
{
    // SWF measures in twips, 20 to the pixel: a stage of 64 by 48 becomes 1280 by 960.
    const qint32 width = stage.width() * 20;
    const qint32 height = stage.height() * 20;
    QByteArray tags = tag(SetBackgroundColorTag, rgb(QColor(10, 20, 60)));
    QHash<QRgb, quint16> shapes;
    for (const Frame &frame : frames) {
        // An invalid colour means no fill, and a colour met before reuses its shape. Ids count
        // from 1 in order of first use.
        if (!frame.fill.isValid() || shapes.contains(frame.fill.rgb()))
            continue;
        const quint16 id = quint16(shapes.size() + 1);
        shapes.insert(frame.fill.rgb(), id);
        tags += rectangleShape(id, width, height, frame.fill);
    }
    bool placed = false;
    for (const Frame &frame : frames) {
        // A frame without a fill places nothing, so the shape of an earlier frame stays in view.
        if (frame.fill.isValid()) {
            tags += place(shapes.value(frame.fill.rgb()), placed);
            placed = true;
        }
        tags += frameScript(frame) + tag(ShowFrameTag);
    }
    tags += tag(EndTag);
    return oracle::swf::movie(version, stage, frameRate, quint16(frames.size()), tags);
}

QByteArray actionScript3Movie(QSize stage, const QColor &background)
{
    QByteArray attributes;
    appendU32(attributes, usesActionScript3);
    const QByteArray tags = tag(TagCode(fileAttributesTag), attributes) + tag(SetBackgroundColorTag, rgb(background)) +
                            tag(ShowFrameTag) + tag(EndTag);
    return oracle::swf::movie(9, stage, frameRate, 1, tags);
}

} // namespace fixtures
