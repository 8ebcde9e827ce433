/*
 * Gives scripts the BitmapData class: native functions on one prototype convert the script's
 * arguments and leave the pixel work to ScriptBitmap. The usual path through a method is to find
 * the live pixels behind the object, read the arguments, charge the machine for the work, and only
 * then act; a refused charge ends the call with the bitmap as it was. The pixels sit behind a
 * shared pointer that is empty after dispose, which is how later calls know to refuse. Work the
 * engine cannot do is reported to the script host by name.
 */
#include "playback/bitmapdataobject.h"
#include "playback/builtins.h"
#include "playback/geomvalues.h"
#include "playback/movie.h"
#include "playback/scripthost.h"
#include "playback/stagepainter.h"
#include "playback/supporttable.h"
#include "render/shapeconversion.h"

#include <QPainter>

#include <cmath>
#include <limits>

// flash.display.BitmapData as ActionScript 2 has it: methods answer -1 on a disposed bitmap and
// other negative numbers for arguments they cannot use, where ActionScript 3 would throw.
namespace playback {

bool isBitmapSizeValid(int swfVersion, quint32 width, quint32 height)
{
    // An empty side is refused in every version, so a bitmap made by the constructor has at least
    // one pixel.
    if (width == 0 || height == 0)
        return false;
    // No check of the total is needed here: 2880 by 2880 is 8 294 400 pixels, well under the later
    // limit.
    if (swfVersion <= 9)
        return width <= 2880 && height <= 2880;
    // Both limits count: 8191 by 2048 is 16 775 168 pixels and passes, 8191 by 2049 is 16 783 359
    // and does not, though each side is allowed.
    return width <= 8191 && height <= 8191 && quint64(width) * height <= 16'777'215;
}

} // namespace playback

namespace playback::builtins {

namespace {

using geom::member;
using render::ScriptBitmap;

// Live bitmaps answer this too: getPixel, getPixel32, setPixel and getColorBoundsRect with too few
// arguments, pixelDissolve without a live source, and perlinNoise once it has run. A script cannot
// take -1 alone as proof of a disposed bitmap.
constexpr int disposed = -1;

// What a member answers without live pixels: -1 for a disposed BitmapData, nothing for another object.
Value refusal(Object *t) { return asBitmapData(Value(t)) ? Value(disposed) : Value(); }

// A number as Flash casts it to a pixel position: toward zero, NaN as 0, held to 32 bits.
int pixel(double value)
{
    // NaN has to go first: it would pass through the clamp below, and converting it to int is
    // undefined in C++.
    if (std::isnan(value))
        return 0;
    // The clamp is done on doubles, before the conversion, because a double outside int's range
    // has no defined int value. -2.7 gives -2 and 1e12 gives 2147483647.
    return int(std::clamp(std::trunc(value), double(std::numeric_limits<int>::min()),
                          double(std::numeric_limits<int>::max())));
}

// Coordinates read as unsigned: a negative one lands far outside.
int unsignedCoordinate(Machine &machine, const Value &value)
{
    // -1 turns into 4294967295 and is then held to 2147483647, so it lies beyond the right or
    // bottom edge instead of wrapping to a small position.
    const quint32 coordinate = avm1::toUint32(machine.toNumber(value));
    return coordinate > quint32(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(coordinate);
}

// Work over many pixels pays like script steps, a quarter step a pixel, so a loop of them cannot hang the player.
bool payFor(Machine &machine, qint64 pixels) { return machine.chargeSteps(quint64(std::max<qint64>(pixels, 0)) / 4); }
// The width is widened before multiplying, since a script can give sides whose product does not
// fit an int. A rectangle of zero or negative size counts as no pixels and so costs nothing.
qint64 area(const QRect &rect) { return rect.isEmpty() ? 0 : qint64(rect.width()) * rect.height(); }
qint64 area(const ScriptBitmap &pixels) { return qint64(pixels.width()) * pixels.height(); }

// Colours wrap to 32 bits instead of being clamped, so the signed numbers getPixel32 answers can
// be passed back in: -1 becomes 0xFFFFFFFF.
quint32 color(Machine &machine, const Value &value) { return avm1::toUint32(machine.toNumber(value)); }

// A value that gives no object yields an empty rectangle, whose area is 0. The braces make C++
// read x, y, width and height in that order.
QRect rectangleOf(Machine &machine, const Value &value)
{
    Object *object = machine.toObject(value);
    if (!object)
        return {};
    return {pixel(geom::number(machine, object, "x")), pixel(geom::number(machine, object, "y")),
            pixel(geom::number(machine, object, "width")), pixel(geom::number(machine, object, "height"))};
}

// A value that gives no object yields (0, 0), so a copy without a destination point goes to the
// top left corner.
QPoint pointOf(Machine &machine, const Value &value)
{
    Object *object = machine.toObject(value);
    if (!object)
        return {};
    return {pixel(geom::number(machine, object, "x")), pixel(geom::number(machine, object, "y"))};
}

// The object's own members of those names, as hitTest and pixelDissolve tell points from rectangles.
bool hasOwn(Machine &machine, Object *object, std::initializer_list<const char *> names)
{
    // Callers pass the result of toObject straight in; a null one simply has none of the names.
    if (!object)
        return false;
    for (const char *name : names) {
        // Only the object's own table is searched, so a member found on the prototype does not
        // count. Whether "X" matches "x" follows the machine's case rule.
        if (!object->properties().find(QString::fromLatin1(name), machine.caseSensitive()))
            return false;
    }
    return true;
}

// Wraps finished pixels in a script object with the given prototype. compare, clone and loadBitmap
// hand its result straight back to the script.
BitmapDataObject *makeBitmap(Machine &machine, Object *prototype, std::shared_ptr<ScriptBitmap> pixels)
{
    // The memory is charged before the object exists; if the machine refuses, the caller gets null
    // and the pixels are released with the pointer.
    if (pixels && !machine.chargeMemory(pixels->byteSize()))
        return nullptr;
    auto *made = machine.newDerived<BitmapDataObject>(prototype);
    made->pixels = std::move(pixels);
    return made;
}

// The four properties have getters only. The Rectangle constructor is captured here, so it must
// exist before this runs.
void defineProperties(Machine &m, Object *prototype, avm1::FunctionObject *rectangle)
{
    // The pixels are looked up again at each read, so a property notices a dispose that came after
    // the object was made.
    const auto live = [](Object *t) { return livePixels(Value(t)); };
    defineAccessor(m, prototype, QStringLiteral("width"),
                   [live](Machine &, Object *t, Arguments) { return live(t) ? Value(live(t)->width()) : refusal(t); });
    defineAccessor(m, prototype, QStringLiteral("height"),
                   [live](Machine &, Object *t, Arguments) { return live(t) ? Value(live(t)->height()) : refusal(t); });
    defineAccessor(m, prototype, QStringLiteral("transparent"), [live](Machine &, Object *t, Arguments) {
        return live(t) ? Value(live(t)->transparent()) : refusal(t);
    });
    defineAccessor(m, prototype, QStringLiteral("rectangle"),
                   [live, rectangle](Machine &machine, Object *t, Arguments) {
                       ScriptBitmap *pixels = live(t);
                       if (!pixels)
                           return refusal(t);
                       // A new Rectangle is constructed for each read, with its corner at (0, 0);
                       // a script that changes it changes only its own copy.
                       const std::vector<Value> box{0, 0, pixels->width(), pixels->height()};
                       return machine.construct(Value(rectangle), box);
                   });
}

// The methods every one of which starts by finding the bitmap alive.
using Method = Value (*)(Machine &, ScriptBitmap &, Arguments);

void definePixelMethods(Machine &m, Object *prototype)
{
    // Wraps a body so that it runs only with live pixels and can take them by reference. Method is
    // a plain function pointer, so the bodies cannot capture anything; one that needs the host,
    // such as draw, is installed separately.
    const auto method = [&m, prototype](const char *name, Method body) {
        m.defineMethod(prototype, QString::fromLatin1(name), [body](Machine &machine, Object *t, Arguments a) {
            ScriptBitmap *pixels = livePixels(Value(t));
            return pixels ? body(machine, *pixels, a) : refusal(t);
        });
    };
    method("getPixel", [](Machine &machine, ScriptBitmap &pixels, Arguments a) {
        if (a.size() < 2)
            return Value(disposed);
        // The alpha byte is masked off: a pixel of 0xFF336699 is answered as 0x336699.
        return Value(
            double(pixels.pixel32(unsignedCoordinate(machine, a[0]), unsignedCoordinate(machine, a[1])) & 0xFFFFFFu));
    });
    method("getPixel32", [](Machine &machine, ScriptBitmap &pixels, Arguments a) {
        if (a.size() < 2)
            return Value(disposed);
        // The cast to a signed number keeps all four bytes but makes colours with the top bit set
        // negative: 0xFFFFFFFF is answered as -1.
        return Value(
            double(qint32(pixels.pixel32(unsignedCoordinate(machine, a[0]), unsignedCoordinate(machine, a[1])))));
    });
    // With fewer than three arguments this answers -1, while setPixel32 below answers nothing in
    // the same case.
    method("setPixel", [](Machine &machine, ScriptBitmap &pixels, Arguments a) {
        if (a.size() < 3)
            return Value(disposed);
        pixels.setPixel(unsignedCoordinate(machine, a[0]), unsignedCoordinate(machine, a[1]), color(machine, a[2]));
        return Value();
    });
    method("setPixel32", [](Machine &machine, ScriptBitmap &pixels, Arguments a) {
        if (a.size() >= 3)
            pixels.setPixel32(unsignedCoordinate(machine, a[0]), unsignedCoordinate(machine, a[1]),
                              color(machine, a[2]));
        return Value();
    });
    method("fillRect", [](Machine &machine, ScriptBitmap &pixels, Arguments a) {
        // Cut to the bitmap before it is charged, so a huge rectangle costs only the pixels it can
        // reach. A full 100 by 100 bitmap is 10 000 pixels, or 2500 steps.
        const QRect rect = rectangleOf(machine, argument(a, 0)) & pixels.image().rect();
        if (a.size() >= 2 && payFor(machine, area(rect)))
            pixels.fillRect(rect, color(machine, a[1]));
        return Value();
    });
    method("floodFill", [](Machine &machine, ScriptBitmap &pixels, Arguments a) {
        // How far the fill will spread is not known beforehand, so the whole bitmap is charged
        // even when only a few pixels change.
        if (a.size() >= 3 && payFor(machine, area(pixels)))
            pixels.floodFill(unsignedCoordinate(machine, a[0]), unsignedCoordinate(machine, a[1]),
                             color(machine, a[2]));
        return Value();
    });
    method("noise", [](Machine &machine, ScriptBitmap &pixels, Arguments a) {
        // The seed is the one argument that must be given; the rest have defaults below.
        if (a.empty() || !payFor(machine, area(pixels)))
            return Value();
        // Only the low eight bits of a level are kept, so 300 becomes 44 instead of 255.
        const auto low = quint8(a.size() > 1 ? color(machine, a[1]) : 0);
        const auto high = quint8(a.size() > 2 ? color(machine, a[2]) : 255);
        // Only the low four bits choose channels. When the argument is missing the mask is 7,
        // which leaves the fourth bit clear.
        const int channels = a.size() > 3 ? int(color(machine, a[3]) & 0xF) : 7;
        const bool grayscale = a.size() > 4 && machine.toBoolean(a[4]);
        // A high level below the low one is raised to it, so the range is never reversed: 200 and
        // 100 become 200 and 200.
        pixels.noise(machine.toInt32(a[0]), low, std::max(low, high), channels, grayscale);
        return Value();
    });
}

// The methods that read another bitmap: -1 when it is not a live BitmapData.
void defineCopyMethods(Machine &m, Object *prototype)
{
    m.defineMethod(prototype, QStringLiteral("copyPixels"), [](Machine &machine, Object *t, Arguments a) {
        ScriptBitmap *pixels = livePixels(Value(t));
        if (!pixels)
            return refusal(t);
        ScriptBitmap *source = livePixels(argument(a, 0));
        // Answers nothing here, as threshold does below; of the three methods only pixelDissolve
        // answers -1 for a source without pixels.
        if (!source)
            return Value();
        const QRect rect = rectangleOf(machine, argument(a, 1));
        // The charge is for the smaller of the rectangle and this bitmap, as no more pixels than
        // that can be written. A 5000 by 5000 rectangle copied to a 100 by 100 bitmap costs 2500
        // steps.
        if (!payFor(machine, std::min(area(rect), area(*pixels))))
            return Value();
        // A disposed alpha bitmap still takes this branch, and then nothing is copied; the plain
        // copy below is only for calls whose fourth argument is no BitmapData at all.
        if (BitmapDataObject *alpha = asBitmapData(argument(a, 3))) {
            // With an alpha bitmap Flash merges unless told not to; without one it copies unless told to.
            if (alpha->pixels)
                pixels->copyPixelsThrough(*source, rect, pointOf(machine, argument(a, 2)), *alpha->pixels,
                                          pointOf(machine, argument(a, 4)), a.size() < 6 || machine.toBoolean(a[5]));
            return Value();
        }
        pixels->copyPixels(*source, rect, pointOf(machine, argument(a, 2)), a.size() >= 6 && machine.toBoolean(a[5]));
        return Value();
    });
    m.defineMethod(prototype, QStringLiteral("pixelDissolve"), [](Machine &machine, Object *t, Arguments a) {
        ScriptBitmap *pixels = livePixels(Value(t));
        if (!pixels)
            return refusal(t);
        Object *rect = machine.toObject(argument(a, 1));
        // The order of the checks decides the answer: a bad rectangle gives -4 even when the
        // source is missing too, then a missing source gives -1, and only then do too few
        // arguments give 0.
        if (!hasOwn(machine, rect, {"x", "y", "width", "height"}))
            return Value(-4);
        ScriptBitmap *source = livePixels(argument(a, 0));
        if (!source)
            return Value(disposed);
        if (a.size() < 5)
            return Value(0);
        const int seed = machine.toInt32(argument(a, 3));
        // The pixel count is charged up to the size of this bitmap: a count of 1 000 000 on 100 by
        // 100 pixels costs 2500 steps. A negative count costs nothing, since payFor raises it to
        // 0.
        if (!payFor(machine, std::min<qint64>(machine.toInt32(a[4]), area(*pixels))))
            return Value();
        const quint32 fill = a.size() > 5 ? color(machine, a[5]) : 0;
        return Value(pixels->pixelDissolve(*source, rectangleOf(machine, Value(rect)), pointOf(machine, argument(a, 2)),
                                           seed, machine.toInt32(a[4]), fill));
    });
    m.defineMethod(prototype, QStringLiteral("threshold"), [](Machine &machine, Object *t, Arguments a) {
        ScriptBitmap *pixels = livePixels(Value(t));
        if (!pixels)
            return refusal(t);
        ScriptBitmap *source = livePixels(argument(a, 0));
        const std::pair<const char *, ScriptBitmap::Comparison> operations[] = {
            {"<", ScriptBitmap::Comparison::Less},    {"<=", ScriptBitmap::Comparison::LessOrEqual},
            {">", ScriptBitmap::Comparison::Greater}, {">=", ScriptBitmap::Comparison::GreaterOrEqual},
            {"==", ScriptBitmap::Comparison::Equal},  {"!=", ScriptBitmap::Comparison::NotEqual}};
        // The operator is settled before the source is looked at, so an unknown one answers 0
        // whether or not there is a source. The text must match exactly; a space around it is
        // enough to miss.
        const QString operation = machine.toString(argument(a, 3));
        const auto found = std::find_if(std::begin(operations), std::end(operations),
                                        [&](const auto &row) { return operation == QLatin1String(row.first); });
        if (found == std::end(operations))
            return Value(0);
        if (!source || !payFor(machine, area(*pixels)))
            return Value();
        // Without a mask all 32 bits take part, alpha included.
        const quint32 mask = a.size() > 6 ? color(machine, a[6]) : 0xFFFFFFFFu;
        return Value(pixels->threshold(*source, rectangleOf(machine, argument(a, 1)), pointOf(machine, argument(a, 2)),
                                       found->second, color(machine, argument(a, 4)), color(machine, argument(a, 5)),
                                       mask, machine.toBoolean(argument(a, 7))));
    });
}

// Every channel of every pixel sums each octave.
Value perlinNoise(Machine &machine, ScriptBitmap &pixels, Arguments a)
{
    ScriptBitmap::PerlinNoise noise;
    noise.base = QPointF(machine.toNumber(argument(a, 0)), machine.toNumber(argument(a, 1)));
    // Read as unsigned, so a negative count becomes a huge one; the charge below then grows with
    // it.
    const quint32 octaves = avm1::toUint32(machine.toNumber(argument(a, 2)));
    noise.seed = machine.toInt32(argument(a, 3));
    noise.stitch = machine.toBoolean(argument(a, 4));
    noise.fractal = machine.toBoolean(argument(a, 5));
    noise.channels = a.size() > 6 ? machine.toInt32(a[6]) & 0xF : 7;
    noise.grayscale = machine.toBoolean(argument(a, 7));
    // Dearer than the other methods, at four whole steps a pixel for each octave plus one more
    // round, so that zero octaves still cost something. A 100 by 100 bitmap with 3 octaves costs
    // 160 000 steps.
    const quint64 work = quint64(pixels.width()) * quint64(pixels.height()) * (quint64(octaves) + 1) * 4;
    // This must come before the loop over the offsets, which runs once an octave and would
    // otherwise be bounded only by the script's number.
    if (!machine.chargeSteps(work))
        return Value();
    noise.octaves = int(octaves);
    std::vector<QPointF> offsets;
    const Value list = argument(a, 8);
    // Reading a member can start the machine unwinding, so the loop looks at that each time round.
    // An octave without an object in the list gets the offset (0, 0).
    for (quint32 i = 0; i < octaves && !machine.unwinding(); ++i) {
        Object *offset = machine.getMember(list, QString::number(i)).object();
        offsets.push_back(offset ? QPointF(geom::number(machine, offset, "x"), geom::number(machine, offset, "y"))
                                 : QPointF());
    }
    noise.offsets = offsets;
    pixels.perlinNoise(noise);
    // Here -1 is the answer after the noise has been made, while a refused charge above answers
    // nothing.
    return Value(disposed);
}

// draw(source, matrix, colorTransform, blendMode, clipRect, smoothing): a clip's content without its
// own transform, or another bitmap, drawn over the pixels. Drawing takes the stage's high quality.
Value draw(Machine &machine, ScriptHost &host, ScriptBitmap &pixels, Arguments a)
{
    const Value blend = argument(a, 3);
    // A missing or null blend mode counts as normal. Any other mode is reported to the host before
    // a pixel is touched.
    if (!blend.isNullish() && machine.toString(blend) != QLatin1String("normal")) {
        host.reachedUnsupported(QStringLiteral("BitmapData.draw"));
        return Value();
    }
    // Stays the identity when the script gives no matrix, which puts the source's origin at the
    // bitmap's top left corner.
    QTransform matrix;
    if (Object *given = argument(a, 1).object()) {
        const geom::Affine m = geom::readMatrix(machine, given);
        matrix = QTransform(m.a, m.b, m.c, m.d, m.tx, m.ty);
    }
    render::ColorTransform colors;
    if (const geom::ColorTransformObject *given = geom::asColorTransform(argument(a, 2)))
        colors = render::toColorTransform(geom::toSwf(*given));
    // The clip is in this bitmap's pixels and never reaches outside it; a given rectangle can only
    // make it smaller.
    QRectF clip(0, 0, pixels.width(), pixels.height());
    if (Object *given = argument(a, 4).object())
        clip &= QRectF(rectangleOf(machine, Value(given)));
    // The whole bitmap is charged, even when the clip rectangle leaves only a small part to draw.
    if (!payFor(machine, area(pixels)))
        return Value();
    if (const ScriptBitmap *source = livePixels(argument(a, 0))) {
        QPainter painter(&pixels.pixels());
        // The clip is set before the transform because QPainter reads it in the coordinates
        // current at that moment; the other way round the script's matrix would move and scale the
        // clip as well.
        painter.setClipRect(clip);
        painter.setTransform(matrix);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, machine.toBoolean(argument(a, 5)));
        const QImage drawn = source->drawable();
        // An identity transform is skipped to spare the pass over the source's pixels.
        painter.drawImage(0, 0, colors.isIdentity() ? drawn : colors.apply(drawn));
        return Value();
    }
    ScriptClip *clipSource = ScriptHost::asClip(argument(a, 0).object());
    if (!clipSource)
        return Value();
    StagePainter painter(host.movie());
    // The timeline is in twips, so the division by 20 stands on the left, where Qt applies it
    // first; the script's matrix then works in pixels. With a matrix that doubles, 200 twips
    // become 10 pixels and then 20.
    painter.drawTimeline(clipSource->timeline(), pixels.pixels(), QTransform::fromScale(1 / 20.0, 1 / 20.0) * matrix,
                         colors, clip, render::Quality::High);
    // The painter's failure is known only after drawing, so unlike a refused blend mode this is
    // reported once the pixels may have changed.
    if (painter.failure())
        host.reachedUnsupported(QStringLiteral("BitmapData.draw"));
    return Value();
}

// A channel table of paletteMap: the array's numbers, or the level itself in its place without one.
std::array<quint32, 256> channelTable(Machine &machine, const Value &array, int shift)
{
    std::array<quint32, 256> table{};
    for (int level = 0; level < 256; ++level) {
        // Entries of a given array are used as they are, without the shift, so one channel's table
        // can write into the others. Without an array, level 0x80 with a shift of 16 gives
        // 0x800000, which leaves that channel unchanged.
        table[size_t(level)] =
            array.object() ? color(machine, machine.getMember(array, QString::number(level))) : quint32(level) << shift;
    }
    return table;
}

// The methods that read another bitmap's rectangle into this one at a point.
void defineChannelMethods(Machine &m, Object *prototype)
{
    using Copy = Value (*)(Machine &, ScriptBitmap &, const ScriptBitmap &, const QRect &, QPoint, Arguments);
    // Handles what the three methods share: live pixels, source, rectangle, charge and destination
    // point. The bodies still get the full argument list, so their own arguments start at index 3.
    const auto method = [&m, prototype](const char *name, Copy body) {
        m.defineMethod(prototype, QString::fromLatin1(name), [body](Machine &machine, Object *t, Arguments a) {
            ScriptBitmap *pixels = livePixels(Value(t));
            if (!pixels)
                return refusal(t);
            const ScriptBitmap *source = livePixels(argument(a, 0));
            const QRect rect = rectangleOf(machine, argument(a, 1));
            // As in copyPixels, the charge is for the smaller of the rectangle and this bitmap,
            // and a missing source answers nothing.
            if (!source || !payFor(machine, std::min(area(rect), area(*pixels))))
                return Value();
            return body(machine, *pixels, *source, rect, pointOf(machine, argument(a, 2)), a);
        });
    };
    method("copyChannel", [](Machine &machine, ScriptBitmap &pixels, const ScriptBitmap &source, const QRect &rect,
                             QPoint to, Arguments a) {
        pixels.copyChannel(source, rect, to, machine.toInt32(argument(a, 3)), machine.toInt32(argument(a, 4)));
        return Value();
    });
    method("merge", [](Machine &machine, ScriptBitmap &pixels, const ScriptBitmap &source, const QRect &rect, QPoint to,
                       Arguments a) {
        // The four multipliers are passed as 32-bit integers with no limit applied here; a missing
        // one is 0.
        pixels.merge(source, rect, to,
                     {machine.toInt32(argument(a, 3)), machine.toInt32(argument(a, 4)), machine.toInt32(argument(a, 5)),
                      machine.toInt32(argument(a, 6))});
        return Value();
    });
    method("paletteMap", [](Machine &machine, ScriptBitmap &pixels, const ScriptBitmap &source, const QRect &rect,
                            QPoint to, Arguments a) {
        // The tables come in the script's order, red, green, blue, alpha, while the shifts follow
        // the place of each channel in an ARGB number, so alpha is last here but has the highest
        // shift.
        pixels.paletteMap(source, rect, to,
                          {channelTable(machine, argument(a, 3), 16), channelTable(machine, argument(a, 4), 8),
                           channelTable(machine, argument(a, 5), 0), channelTable(machine, argument(a, 6), 24)});
        return Value();
    });
}

// colorTransform, scroll, getColorBoundsRect and compare: the bitmap's own pixels.
void defineWholeMethods(Machine &m, Object *prototype, avm1::FunctionObject *rectangle)
{
    m.defineMethod(prototype, QStringLiteral("colorTransform"), [](Machine &machine, Object *t, Arguments a) {
        ScriptBitmap *pixels = livePixels(Value(t));
        if (!pixels)
            return refusal(t);
        if (a.size() < 2)
            return Value();
        // Only a real ColorTransform object will do; a plain object with the same members answers
        // -3.
        const geom::ColorTransformObject *colors = geom::asColorTransform(a[1]);
        if (!colors)
            return Value(-3);
        const QRect rect = rectangleOf(machine, a[0]);
        if (!payFor(machine, std::min(area(rect), area(*pixels))))
            return Value();
        // The same conversion to the movie format's transform as in draw, so equal ColorTransform
        // objects give equal multipliers and offsets in both.
        const swf::ColorTransform fixed = geom::toSwf(*colors);
        pixels->colorTransform(
            rect, {fixed.redMultiplier, fixed.greenMultiplier, fixed.blueMultiplier, fixed.alphaMultiplier},
            {fixed.redAdd, fixed.greenAdd, fixed.blueAdd, fixed.alphaAdd});
        return Value();
    });
    m.defineMethod(prototype, QStringLiteral("scroll"), [](Machine &machine, Object *t, Arguments a) {
        ScriptBitmap *pixels = livePixels(Value(t));
        if (!pixels)
            return refusal(t);
        // A missing distance is 0. The whole bitmap is charged however short the move.
        if (payFor(machine, area(*pixels)))
            pixels->scroll(machine.toInt32(argument(a, 0)), machine.toInt32(argument(a, 1)));
        return Value();
    });
    m.defineMethod(prototype, QStringLiteral("getColorBoundsRect"),
                   [rectangle](Machine &machine, Object *t, Arguments a) {
                       ScriptBitmap *pixels = livePixels(Value(t));
                       // Two cases share this test: a live bitmap called with too few arguments
                       // answers -1, and anything without live pixels gets the usual refusal.
                       if (!pixels || a.size() < 2)
                           return pixels ? Value(disposed) : refusal(t);
                       if (!payFor(machine, area(*pixels)))
                           return Value();
                       // The third argument counts as true when it is left out, but as false when
                       // it is passed as undefined.
                       const QRect bounds = pixels->colorBounds(color(machine, a[0]), color(machine, a[1]),
                                                                a.size() < 3 || machine.toBoolean(a[2]));
                       const std::vector<Value> box{bounds.x(), bounds.y(), bounds.width(), bounds.height()};
                       return machine.construct(Value(rectangle), box);
                   });
    // 0 for the same pixels, negative numbers for bitmaps that cannot be compared, else the difference.
    m.defineMethod(prototype, QStringLiteral("compare"), [](Machine &machine, Object *t, Arguments a) -> Value {
        // Answers -1 even when called on something that is no BitmapData, where the other methods
        // would answer nothing.
        ScriptBitmap *pixels = livePixels(Value(t));
        if (!pixels)
            return Value(disposed);
        const ScriptBitmap *other = livePixels(argument(a, 0));
        if (!other)
            return Value(-2);
        // The width is compared first, so bitmaps that differ in both sides answer -3. Past these
        // two checks the sizes are equal, which the pixel comparison below relies on.
        if (other->width() != pixels->width())
            return Value(-3);
        if (other->height() != pixels->height())
            return Value(-4);
        if (!payFor(machine, area(*pixels)))
            return Value();
        std::optional<ScriptBitmap> difference = pixels->difference(*other);
        if (!difference)
            return Value(0);
        // The difference becomes a new BitmapData with this object's prototype, so it has the same
        // methods, those of a script's subclass included.
        return makeBitmap(machine, t->prototype(), std::make_shared<ScriptBitmap>(std::move(*difference)));
    });
}

// Tests this bitmap, placed with its corner at the first point, against another bitmap, a
// rectangle or a point. Each kind of unusable argument has its own negative answer.
Value hitTest(Machine &machine, ScriptBitmap &pixels, Arguments a)
{
    Object *first = machine.toObject(argument(a, 0));
    if (!hasOwn(machine, first, {"x", "y"}))
        return Value(-2);
    const QPoint at = pointOf(machine, Value(first));
    // Held to the range of an alpha byte: 300 becomes 255, and a missing threshold is 0.
    const int threshold = std::clamp(machine.toInt32(argument(a, 1)), 0, 255);
    // A disposed bitmap still counts as one here and answers -3; it is not tried as a rectangle or
    // a point.
    if (BitmapDataObject *other = asBitmapData(argument(a, 2))) {
        if (!other->pixels)
            return Value(-3);
        Object *second = machine.toObject(argument(a, 3));
        if (!hasOwn(machine, second, {"x", "y"}))
            return Value(-4);
        return Value(pixels.hitBitmap(at, threshold, *other->pixels, pointOf(machine, Value(second)),
                                      std::clamp(machine.toInt32(argument(a, 4)), 0, 255)));
    }
    Object *test = machine.toObject(argument(a, 2));
    // The rectangle must be tried before the point, since it has x and y as well. Taking off the
    // first point moves it into this bitmap's own coordinates: with the bitmap at (10, 10), a
    // rectangle at (15, 12) is tested at (5, 2).
    if (hasOwn(machine, test, {"x", "y", "width", "height"}))
        return Value(pixels.hitRect(rectangleOf(machine, Value(test)).translated(-at), threshold));
    if (hasOwn(machine, test, {"x", "y"}))
        return Value(pixels.hitPoint(pointOf(machine, Value(test)) - at, threshold));
    return Value(-3);
}

} // namespace

// Installs the class in flash.display and attachBitmap on the clips' prototype. The geom classes
// must be installed first, as their Rectangle constructor is copied into the functions made here;
// the host is held by reference and must outlive them.
void installBitmapData(Machine &m, ScriptHost &host, Object *movieClipPrototype, const GeomClasses &geom)
{
    Object *package = flashPackage(m, QStringLiteral("display"));
    Object *prototype = m.newObject();
    // Makes and returns an object of its own instead of filling in the one it is called on.
    const auto construct = [prototype](Machine &machine, Object *, Arguments a) -> Value {
        // Without a size Flash accepts, the object made is no BitmapData.
        if (a.size() < 2)
            return machine.newObject();
        // A negative size wraps to a huge one, -1 to 4294967295, and so fails the size check
        // below.
        const quint32 width = avm1::toUint32(machine.toNumber(a[0]));
        const quint32 height = avm1::toUint32(machine.toNumber(a[1]));
        if (!isBitmapSizeValid(machine.swfVersion(), width, height))
            return machine.newObject();
        // A bitmap is transparent unless told otherwise, and the fill when none is given is opaque
        // white.
        const bool transparent = a.size() <= 2 || machine.toBoolean(a[2]);
        const quint32 fill = a.size() > 3 ? color(machine, a[3]) : 0xFFFFFFFFu;
        // Four bytes a pixel, charged before anything is allocated: 2880 by 2880 asks for 33 177
        // 600 bytes. If the machine refuses, no bitmap is made.
        if (!machine.chargeMemory(qsizetype(width) * height * 4))
            return {};
        auto *made = machine.newDerived<BitmapDataObject>(prototype);
        made->pixels = std::make_shared<ScriptBitmap>(int(width), int(height), transparent, fill);
        return made;
    };
    avm1::FunctionObject *constructor = m.newClass(prototype, construct, construct);
    package->define(QStringLiteral("BitmapData"), constructor, avm1::PropertyFlag::DontEnum);
    defineProperties(m, prototype, geom.rectangle);
    definePixelMethods(m, prototype);
    defineCopyMethods(m, prototype);
    defineChannelMethods(m, prototype);
    defineWholeMethods(m, prototype, geom.rectangle);
    m.defineMethod(prototype, QStringLiteral("hitTest"), [](Machine &machine, Object *t, Arguments a) {
        ScriptBitmap *pixels = livePixels(Value(t));
        return pixels ? hitTest(machine, *pixels, a) : refusal(t);
    });
    m.defineMethod(prototype, QStringLiteral("draw"), [&host](Machine &machine, Object *t, Arguments a) {
        ScriptBitmap *pixels = livePixels(Value(t));
        return pixels ? draw(machine, host, *pixels, a) : refusal(t);
    });
    m.defineMethod(prototype, QStringLiteral("perlinNoise"), [](Machine &machine, Object *t, Arguments a) {
        ScriptBitmap *pixels = livePixels(Value(t));
        return pixels ? perlinNoise(machine, *pixels, a) : refusal(t);
    });
    m.defineMethod(prototype, QStringLiteral("clone"), [](Machine &machine, Object *t, Arguments) -> Value {
        ScriptBitmap *pixels = livePixels(Value(t));
        if (!pixels)
            return refusal(t);
        if (!payFor(machine, area(*pixels)))
            return Value();
        // The pixels are copied into a new ScriptBitmap, not shared, and makeBitmap charges their
        // memory on top of the steps paid above.
        return makeBitmap(machine, t->prototype(), std::make_shared<ScriptBitmap>(*pixels));
    });
    m.defineMethod(prototype, QStringLiteral("dispose"), [](Machine &, Object *t, Arguments) {
        BitmapDataObject *self = asBitmapData(Value(t));
        if (!self || !self->pixels)
            return refusal(t);
        // Drops only this object's share of the pixels; a display object that holds them too keeps
        // them. The object stays a BitmapData, so a second dispose answers -1.
        self->pixels.reset();
        return Value();
    });
    m.defineMethod(movieClipPrototype, QStringLiteral("attachBitmap"),
                   [&host](Machine &machine, Object *t, Arguments a) {
                       BitmapDataObject *bitmap = asBitmapData(argument(a, 0));
                       // The shared pointer itself is passed on, so the clip shows the same pixels
                       // the script goes on drawing into. A disposed bitmap attaches nothing.
                       if (bitmap && bitmap->pixels)
                           host.attachBitmap(ScriptHost::asClip(t), bitmap->pixels, machine.toInt32(argument(a, 1)),
                                             machine.toBoolean(argument(a, 3)));
                       return Value();
                   });
    // The methods the engine does not do are there to hand the movie over when called.
    for (const MissingBuiltin &missing : missingBuiltins()) {
        // The table covers other classes too; rows without an owner or with another one are passed
        // over.
        if (!missing.owner || QLatin1String(missing.owner) != QLatin1String("BitmapData"))
            continue;
        // The name is captured by value because the function is called long after this loop has
        // ended.
        m.defineMethod(prototype, QString::fromLatin1(missing.name),
                       [&host, name = builtinName(missing)](Machine &, Object *, Arguments) {
                           host.reachedUnsupported(name);
                           return Value();
                       });
    }
    // A bitmap of the library, by its linkage name, as a new BitmapData.
    m.defineMethod(constructor, QStringLiteral("loadBitmap"),
                   [&host, prototype](Machine &machine, Object *, Arguments a) -> Value {
                       // Defined on the constructor, not the prototype, so a script calls it on
                       // the class itself. An unknown linkage name leaves the image null and
                       // answers nothing.
                       const std::optional<quint16> id =
                           ScriptHost::exportedCharacter(machine.toString(argument(a, 0)), host.movie());
                       const QImage image = id ? host.movie().characters().bitmap(*id) : QImage();
                       if (image.isNull())
                           return Value();
                       // Made blank at the image's size, then given the image whole. The bitmap
                       // counts as transparent whether or not the library image has alpha.
                       auto pixels = std::make_shared<ScriptBitmap>(image.width(), image.height(), true, 0);
                       pixels->pixels() = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
                       return makeBitmap(machine, prototype, std::move(pixels));
                   });
}

} // namespace playback::builtins
