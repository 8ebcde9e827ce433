/*
 * Fills the prototype with the methods scripts call on movie clips. installMovieClip makes the
 * prototype and passes it, wrapped in Methods, to one define function after another; two of these
 * run only for movies of version 7 or 8 and up. A typical method turns the script's `this` into a
 * ScriptClip, gives undefined when there is none, and then acts on the clip or hands the work to
 * the host. The functions hold the host by reference, so it must outlive them. Geometry is in
 * twips inside and in pixels, 20 times larger, for scripts; stored depths are script depths plus
 * scriptDepthOffset.
 */
#include "avm1/machine.h"
#include "playback/builtins.h"
#include "playback/movie.h"
#include "playback/scripthost.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

// MovieClip: the methods every sprite's script object has.
namespace playback::builtins {

namespace {

// Null when the object is no clip. A script can call these methods on any object, so callers test
// the result before they use it.
ScriptClip *self(Object *object) { return ScriptHost::asClip(object); }

// Defines a method of MovieClip.prototype.
struct Methods
{
    // Methods lives only while installMovieClip runs. Method bodies must use the Machine they are
    // passed and not capture this one.
    Machine &machine;
    Object *prototype;

    // versionFlags is added to the two flags every method gets; getDepth uses it to pass FromSwf6.
    void operator()(const char *name, avm1::NativeFunction function, quint16 versionFlags = 0) const
    {
        prototype->define(QString::fromLatin1(name), machine.newFunction(std::move(function)),
                          avm1::DontEnum | avm1::DontDelete | versionFlags);
    }
};

// Playing, and how much of the movie is there.
void defineTimelineMethods(const Methods &method)
{
    const std::pair<const char *, void (ScriptClip::*)()> steps[] = {
        {"play", &ScriptClip::play},
        {"stop", &ScriptClip::stop},
        {"nextFrame", &ScriptClip::nextFrame},
        {"prevFrame", &ScriptClip::prevFrame},
    };
    // The four steps share one signature, so a single lambda body calls whichever member pointer
    // it holds.
    for (const auto &[name, step] : steps) {
        // clang 14 cannot capture a structured binding by name.
        method(name, [step = step](Machine &, Object *t, Arguments) {
            if (ScriptClip *clip = self(t))
                (clip->*step)();
            return Value();
        });
    }
    for (const bool play : {true, false}) {
        method(play ? "gotoAndPlay" : "gotoAndStop", [play](Machine &machine, Object *t, Arguments a) {
            // With two or more arguments the second is the frame: gotoAndPlay("Intro", 5) goes to
            // 5 and the first argument is not looked at.
            if (ScriptClip *clip = self(t))
                machine.gotoFrame(clip, argument(a, a.size() > 1 ? 1 : 0), play);
            return Value();
        });
    }
    method("getBytesLoaded", [](Machine &, Object *t, Arguments) {
        ScriptClip *clip = self(t);
        return clip ? Value(double(clip->bytesLoaded())) : Value();
    });
    method("getBytesTotal", [](Machine &, Object *t, Arguments) {
        ScriptClip *clip = self(t);
        return clip ? Value(double(clip->bytesTotal())) : Value();
    });
}

// Clips that scripts place, remove and move between depths.
void defineDepthMethods(const Methods &method, ScriptHost &host)
{
    method("attachMovie", [&host](Machine &machine, Object *t, Arguments a) {
        ScriptClip *clip = self(t);
        // The name is looked up in the movie the clip's own timeline belongs to, which need not be
        // the host's main movie.
        const auto id = clip ? ScriptHost::exportedCharacter(machine.toString(argument(a, 0)), *clip->timeline().movie)
                             : std::nullopt;
        if (!id)
            return Value();
        // Flash gives a button nothing of the init object.
        Object *init = clip->timeline().movie->buttons().count(*id) ? nullptr : argument(a, 3).object();
        ScriptClip *made =
            host.attach(clip, *id, machine.toString(argument(a, 1)), machine.toInt32(argument(a, 2)), {}, init);
        return made ? Value(machine.clipObject(made)) : Value();
    });
    method("createEmptyMovieClip", [&host](Machine &machine, Object *t, Arguments a) {
        ScriptClip *clip = self(t);
        if (!clip)
            return Value();
        // Character number 0 stands where attachMovie passes an exported id, so no name lookup is
        // needed here.
        ScriptClip *made = host.attach(clip, 0, machine.toString(argument(a, 0)), machine.toInt32(argument(a, 1)));
        return made ? Value(machine.clipObject(made)) : Value();
    });
    method("duplicateMovieClip", [&host](Machine &machine, Object *t, Arguments a) {
        ScriptClip *clip = self(t);
        if (!clip)
            return Value();
        const QString name = machine.toString(argument(a, 0));
        host.duplicate(clip, name, machine.toInt32(argument(a, 1)));
        // The result is found by reading the new name from the parent, where the copy is a sibling
        // of the clip. A clip without a parent is searched itself.
        return Value(machine.getMember(machine.clipObject(clip->parentClip() ? clip->parentClip() : clip), name));
    });
    method("removeMovieClip", [&host](Machine &, Object *t, Arguments) {
        // The test is on the stored depth, so it lets through script depths from
        // -scriptDepthOffset up. A clip below that stays, and the script gets undefined either
        // way.
        if (ScriptClip *clip = self(t); clip && clip->depth() >= 0)
            host.removeSprite(clip);
        return Value();
    });
    method("swapDepths", [&host](Machine &machine, Object *t, Arguments a) {
        ScriptClip *clip = self(t);
        // Depths are swapped within the parent's list, so a clip without a parent has nothing to
        // swap in.
        if (!clip || !clip->parentClip())
            return Value();
        int depth = 0;
        // The argument may be a clip or a number. A clip counts only if it has the same parent,
        // since depths in different parents have nothing to do with each other.
        if (ScriptClip *other = self(argument(a, 0).object())) {
            if (other->parentClip() != clip->parentClip())
                return Value();
            // host.swapDepths takes a depth as scripts number it, as the branch for plain numbers
            // shows, so the offset is taken off the stored one.
            depth = other->depth() - scriptDepthOffset;
        } else {
            depth = machine.toInt32(argument(a, 0));
        }
        host.swapDepths(clip, depth);
        return Value();
    });
    method("getNextHighestDepth", [](Machine &, Object *t, Arguments) {
        ScriptClip *clip = self(t);
        if (!clip)
            return Value();
        // The list is ordered by depth, so its last entry is the highest. If that is at script
        // depth 5 the result is 6; if it is at -10 the sum gives -9 and max raises it to 0, the
        // same as for an empty list.
        const auto &list = clip->timeline().displayList;
        return Value(list.empty() ? 0 : std::max(0, list.rbegin()->first - scriptDepthOffset + 1));
    });
    method(
        "getDepth",
        [](Machine &, Object *t, Arguments) {
            ScriptClip *clip = self(t);
            return clip ? Value(clip->depth() - scriptDepthOffset) : Value();
        },
        avm1::FromSwf6);
}

// Flash 7 added it: the object at a depth as scripts number them; a shape there has none of its own
// and gives the clip it is in.
void defineInstanceAtDepth(const Methods &method, ScriptHost &host)
{
    method("getInstanceAtDepth", [&host](Machine &machine, Object *t, Arguments a) {
        ScriptClip *clip = self(t);
        if (!clip || a.empty())
            return Value();
        auto &list = clip->timeline().displayList;
        // The sum is made in 64 bits because a script can pass a number near the limit of int,
        // where adding the offset as int would overflow.
        const auto found = list.find(int(qint64(machine.toInt32(a[0])) + scriptDepthOffset));
        if (found == list.end())
            return Value();
        ScriptClip *child = found->second.timeline ? host.childClip(clip, found->second) : clip;
        return child ? Value(machine.clipObject(child)) : Value();
    });
}

// getBounds and getRect: a clip's box in the space of another clip, or its own. A clip with nothing in
// it has Flash's invalid box, all four edges at one value; measured in another clip's space, that value
// is one twip larger once Flash 8 code has measured anything, for the rest of the play.
Value bounds(Machine &machine, ScriptHost &host, Object *t, Arguments a)
{
    ScriptClip *clip = self(t);
    if (!clip)
        return Value();
    ScriptClip *space = self(argument(a, 0).object());
    // Either the running code or the main movie being version 8 is enough. The latch is set before
    // the edge is chosen below, so this very call already uses the new value.
    if (machine.swfVersion() >= 8 || host.movie().swfVersion() >= 8)
        host.latchNewInvalidBounds();
    const QRectF local = clip->localBounds();
    QTransform transform = clip->toStage();
    // QTransform applies the left factor first: a point goes from the clip to the stage, then from
    // the stage into the other clip.
    if (space)
        transform *= space->toStage().inverted();
    QRectF box = transform.mapRect(local);
    // The test is on the box before mapping, because an empty box mapped to another place no
    // longer has its corner at zero. Passing the clip itself as the space counts as its own space.
    // In pixels the edge 0x7ffffff comes out as 6710886.35 and 0x8000000 as 6710886.4.
    if (local.isNull()) {
        const double edge = space && space != clip && host.newInvalidBounds() ? 0x8000000 : 0x7ffffff;
        box = QRectF(QPointF(edge, edge), QPointF(edge, edge));
    }
    Object *result = machine.newObject();
    // Twips become pixels: an edge at 250 is given to the script as 12.5.
    machine.setMember(result, QStringLiteral("xMin"), box.left() / 20);
    machine.setMember(result, QStringLiteral("xMax"), box.right() / 20);
    machine.setMember(result, QStringLiteral("yMin"), box.top() / 20);
    machine.setMember(result, QStringLiteral("yMax"), box.bottom() / 20);
    return Value(result);
}

// Bounds, coordinates and hit tests.
void defineGeometryMethods(const Methods &method, ScriptHost &host)
{
    method("getBounds", [&host](Machine &machine, Object *t, Arguments a) { return bounds(machine, host, t, a); });
    for (const bool toGlobal : {true, false}) {
        method(toGlobal ? "localToGlobal" : "globalToLocal", [toGlobal](Machine &machine, Object *t, Arguments a) {
            ScriptClip *clip = self(t);
            // The point object is changed in place and the method returns undefined, so the script
            // reads the answer from the object it passed.
            Object *point = argument(a, 0).object();
            if (!clip || !point)
                return Value();
            const QPointF in(machine.toNumber(machine.getMember(point, QStringLiteral("x"))) * 20,
                             machine.toNumber(machine.getMember(point, QStringLiteral("y"))) * 20);
            // QTransform::inverted() gives the identity for a matrix that has no inverse, so for a
            // clip scaled to nothing globalToLocal leaves the point's numbers as they were.
            const QTransform transform = toGlobal ? clip->toStage() : clip->toStage().inverted();
            const QPointF out = transform.map(in);
            machine.setMember(point, QStringLiteral("x"), out.x() / 20);
            machine.setMember(point, QStringLiteral("y"), out.y() / 20);
            return Value();
        });
    }
    method("hitTest", [&host](Machine &machine, Object *t, Arguments a) {
        ScriptClip *clip = self(t);
        if (!clip)
            return Value(false);
        // With a clip as argument only the two boxes on the stage are compared, not the drawn
        // shapes. QRectF does not count boxes that merely share an edge as intersecting.
        if (ScriptClip *other = self(argument(a, 0).object())) {
            const QRectF mine = clip->toStage().mapRect(clip->localBounds());
            const QRectF theirs = other->toStage().mapRect(other->localBounds());
            return Value(mine.intersects(theirs));
        }
        // Otherwise the arguments are x and y in stage pixels. A true third argument asks for the
        // drawn shape; without it the clip's box on the stage decides, edges included.
        const QPointF point(machine.toNumber(argument(a, 0)) * 20, machine.toNumber(argument(a, 1)) * 20);
        if (machine.toBoolean(argument(a, 2)))
            return Value(host.input().hitsShape(clip, point));
        return Value(clip->toStage().mapRect(clip->localBounds()).contains(point));
    });
}

void defineDragAndUrlMethods(const Methods &method, ScriptHost &host)
{
    method("startDrag", [&host](Machine &machine, Object *t, Arguments a) {
        ScriptClip *clip = self(t);
        if (!clip)
            return Value();
        double area[4] = {};
        // A limit needs the lock flag and all four edges, so five arguments. With fewer, the edges
        // given are ignored and the loop reads none, which keeps a[i + 1] within the arguments.
        const bool constrained = a.size() >= 5;
        for (int i = 0; constrained && i < 4; ++i)
            area[i] = machine.toNumber(a[size_t(i) + 1]);
        // `area` is a local array, so the pointer is good only during this call.
        host.startDrag(clip, machine.toBoolean(argument(a, 0)), constrained ? area : nullptr);
        return Value();
    });
    // `this` is not looked at: the call ends the drag whichever clip it was made on.
    method("stopDrag", [&host](Machine &, Object *, Arguments) {
        host.stopDrag();
        return Value();
    });
    method("getURL", [&host](Machine &machine, Object *, Arguments a) {
        host.getUrl(machine.toString(argument(a, 0)), machine.toString(argument(a, 1)), avm1::UrlMethod::None, false,
                    false);
        return Value();
    });
    method("loadVariables", [&host](Machine &machine, Object *self, Arguments a) {
        // The parameter named self hides the helper self() here, so asClip is called directly.
        if (ScriptClip *clip = ScriptHost::asClip(self))
            host.loadVariables(machine.toString(argument(a, 0)), machine.targetPath(clip));
        return Value();
    });
    method("loadMovie", [&host](Machine &machine, Object *self, Arguments a) {
        if (ScriptClip *clip = ScriptHost::asClip(self))
            host.clipLoads().load(machine.toString(argument(a, 0)), machine.targetPath(clip));
        return Value();
    });
    method("unloadMovie", [&host](Machine &, Object *self, Arguments) {
        host.clipLoads().unload(ScriptHost::asClip(self));
        return Value();
    });
}

// Flash's names of the blend modes, by their number; 1 is normal too.
constexpr std::array<const char *, 15> blendModeNames{"normal",  "normal", "layer",      "multiply", "screen",
                                                      "lighten", "darken", "difference", "add",      "subtract",
                                                      "invert",  "alpha",  "erase",      "overlay",  "hardlight"};

// A number of a mode or its name; anything else leaves the mode as it is.
std::optional<swf::BlendMode> blendModeOf(Machine &machine, const Value &value)
{
    if (value.isNumber()) {
        const double number = value.number();
        // Fractions are cut off, so 3.7 gives mode 3, multiply. 0.5 and 15 are refused, and so is
        // NaN, which fails both comparisons.
        if (number >= 1 && number < double(blendModeNames.size()))
            return number < 2 ? swf::BlendMode::Normal : swf::BlendMode(int(number));
        return std::nullopt;
    }
    if (!value.isString())
        return std::nullopt;
    const QString name = machine.toString(value);
    // The search starts at 1 because entry 0 has the same name; a match there is turned into
    // Normal, as for the number 1. Names must match in case.
    for (size_t i = 1; i < blendModeNames.size(); ++i) {
        if (name == QLatin1String(blendModeNames[i]))
            return i == 1 ? swf::BlendMode::Normal : swf::BlendMode(i);
    }
    return std::nullopt;
}

// The display settings Flash 8 added, as properties of every clip.
void defineDisplayProperties(Machine &machine, Object *prototype)
{
    const QString name = QStringLiteral("blendMode");
    // The property must exist before find can return it; the getter and setter are then put on
    // that entry.
    prototype->define(name, Value(), avm1::PropertyFlag::DontEnum);
    avm1::Property *property = prototype->properties().find(name, true);
    property->getter = machine.newFunction([](Machine &, Object *t, Arguments) {
        ScriptClip *clip = self(t);
        if (!clip || !clip->object())
            return Value();
        // The mode indexes the table directly, so the table needs a name for each mode an object
        // can hold.
        return Value(QString::fromLatin1(blendModeNames[size_t(clip->object()->blendMode)]));
    });
    property->setter = machine.newFunction([](Machine &m, Object *t, Arguments a) {
        ScriptClip *clip = self(t);
        if (!clip || !clip->object())
            return Value();
        if (const std::optional<swf::BlendMode> mode = blendModeOf(m, argument(a, 0)))
            clip->object()->blendMode = *mode;
        return Value();
    });
}

} // namespace

Object *installMovieClip(Machine &machine, ScriptHost &host)
{
    Object *prototype = defineClass(machine, QStringLiteral("MovieClip"));
    const Methods methods{machine, prototype};
    defineTimelineMethods(methods);
    defineDepthMethods(methods, host);
    defineGeometryMethods(methods, host);
    defineDragAndUrlMethods(methods, host);
    defineDrawingMethods(machine, prototype);
    // The version is that of the host's movie and is read once, at installation. These members
    // then exist, or do not, for every clip that uses this prototype.
    if (host.movie().swfVersion() >= 7)
        defineInstanceAtDepth(methods, host);
    if (host.movie().swfVersion() >= 8)
        defineDisplayProperties(machine, prototype);
    // A clip a script sets enabled to a false value takes no mouse events.
    prototype->define(QStringLiteral("enabled"), true, avm1::PropertyFlag::DontEnum);
    return prototype;
}

} // namespace playback::builtins
