#include "playback/movie.h"
#include "playback/scripthost.h"

#include <algorithm>
#include <cmath>
#include <optional>

// The display-side built-ins a movie's scripts reach: MovieClip's methods, Stage, Key, Mouse, Sound,
// Color, System.capabilities, ContextMenu and TextField's constructor.
namespace playback {

namespace {

using avm1::Arguments;
using avm1::Machine;
using avm1::Object;
using avm1::Value;

// A missing argument reads as undefined, as in ActionScript, so the handlers can ask for any index
// without checking the count first.
Value argument(Arguments arguments, size_t index) { return index < arguments.size() ? arguments[index] : Value(); }

// The listener array is marked DontEnum, so a script's for-in over Stage, Key or Mouse does not
// come upon it. The addListener and removeListener methods are added further down, for the three
// objects together.
Object *newBroadcaster(Machine &machine)
{
    Object *object = machine.newObject();
    object->define(QStringLiteral("_listeners"), machine.newArray(), avm1::PropertyFlag::DontEnum);
    return object;
}

} // namespace

void ScriptHost::installBuiltins()
{
    Machine &m = m_machine;
    Object *global = m.global();
    ScriptHost *host = this;
    const auto self = [host](Object *object) { return host->asClip(object); };

    // MovieClip
    m_clipPrototype = m.newObject();
    avm1::FunctionObject *clipClass =
        m.newClass(m_clipPrototype, [](Machine &, Object *, Arguments) { return Value(); });
    global->define(QStringLiteral("MovieClip"), clipClass, avm1::PropertyFlag::DontEnum);
    Object *proto = m_clipPrototype;
    const auto method = [&m, proto](const char *name, avm1::NativeFunction function) {
        m.defineMethod(proto, QString::fromLatin1(name), std::move(function));
    };
    method("play", [self](Machine &, Object *t, Arguments) {
        if (ScriptClip *clip = self(t))
            clip->play();
        return Value();
    });
    method("stop", [self](Machine &, Object *t, Arguments) {
        if (ScriptClip *clip = self(t))
            clip->stop();
        return Value();
    });
    method("nextFrame", [self](Machine &, Object *t, Arguments) {
        if (ScriptClip *clip = self(t))
            clip->nextFrame();
        return Value();
    });
    method("prevFrame", [self](Machine &, Object *t, Arguments) {
        if (ScriptClip *clip = self(t))
            clip->prevFrame();
        return Value();
    });
    for (const bool play : {true, false}) {
        method(play ? "gotoAndPlay" : "gotoAndStop", [self, play](Machine &machine, Object *t, Arguments a) {
            if (ScriptClip *clip = self(t))
                machine.gotoFrame(clip, argument(a, a.size() > 1 ? 1 : 0), play);
            return Value();
        });
    }
    method("getBytesLoaded", [self](Machine &, Object *t, Arguments) {
        ScriptClip *clip = self(t);
        return clip ? Value(double(clip->bytesLoaded())) : Value();
    });
    method("getBytesTotal", [self](Machine &, Object *t, Arguments) {
        ScriptClip *clip = self(t);
        return clip ? Value(double(clip->bytesTotal())) : Value();
    });
    method("attachMovie", [self, host](Machine &machine, Object *t, Arguments a) {
        ScriptClip *clip = self(t);
        const auto id = host->exportedCharacter(machine.toString(argument(a, 0)));
        if (!clip || !id)
            return Value();
        ScriptClip *made = host->attach(clip, *id, machine.toString(argument(a, 1)), machine.toInt32(argument(a, 2)));
        if (!made)
            return Value();
        Object *object = machine.clipObject(made);
        if (Object *init = argument(a, 3).object()) {
            for (const QString &name : machine.enumerableNames(init))
                machine.setMember(object, name, machine.getMember(init, name));
        }
        return Value(object);
    });
    method("createEmptyMovieClip", [self, host](Machine &machine, Object *t, Arguments a) {
        ScriptClip *clip = self(t);
        if (!clip)
            return Value();
        ScriptClip *made = host->attach(clip, 0, machine.toString(argument(a, 0)), machine.toInt32(argument(a, 1)));
        return made ? Value(machine.clipObject(made)) : Value();
    });
    method("duplicateMovieClip", [self, host](Machine &machine, Object *t, Arguments a) {
        ScriptClip *clip = self(t);
        if (!clip)
            return Value();
        const QString name = machine.toString(argument(a, 0));
        host->cloneSprite(clip, name, machine.toInt32(argument(a, 1)));
        return Value(machine.getMember(machine.clipObject(clip->parentClip() ? clip->parentClip() : clip), name));
    });
    method("removeMovieClip", [self, host](Machine &, Object *t, Arguments) {
        if (ScriptClip *clip = self(t); clip && clip->depth() >= 0)
            host->removeSprite(clip);
        return Value();
    });
    method("swapDepths", [self, host](Machine &machine, Object *t, Arguments a) {
        ScriptClip *clip = self(t);
        if (!clip || !clip->parentClip())
            return Value();
        int depth = 0;
        if (ScriptClip *other = host->asClip(argument(a, 0).object())) {
            if (other->parentClip() != clip->parentClip())
                return Value();
            depth = other->depth() - scriptDepthOffset;
        } else {
            depth = machine.toInt32(argument(a, 0));
        }
        host->swapDepths(clip, depth);
        return Value();
    });
    method("getNextHighestDepth", [self](Machine &, Object *t, Arguments) {
        ScriptClip *clip = self(t);
        if (!clip)
            return Value();
        const auto &list = clip->timeline().displayList;
        return Value(list.empty() ? 0 : std::max(0, list.rbegin()->first - scriptDepthOffset + 1));
    });
    method("getDepth", [self](Machine &, Object *t, Arguments) {
        ScriptClip *clip = self(t);
        return clip ? Value(clip->depth() - scriptDepthOffset) : Value();
    });
    method("getBounds", [self, host](Machine &machine, Object *t, Arguments a) {
        ScriptClip *clip = self(t);
        if (!clip)
            return Value();
        ScriptClip *space = host->asClip(argument(a, 0).object());
        QTransform transform = clip->toStage();
        if (space)
            transform *= space->toStage().inverted();
        const QRectF bounds = transform.mapRect(clip->localBounds());
        Object *result = machine.newObject();
        machine.setMember(result, QStringLiteral("xMin"), bounds.left() / 20);
        machine.setMember(result, QStringLiteral("xMax"), bounds.right() / 20);
        machine.setMember(result, QStringLiteral("yMin"), bounds.top() / 20);
        machine.setMember(result, QStringLiteral("yMax"), bounds.bottom() / 20);
        return Value(result);
    });
    for (const bool toGlobal : {true, false}) {
        method(toGlobal ? "localToGlobal" : "globalToLocal",
               [self, toGlobal](Machine &machine, Object *t, Arguments a) {
                   ScriptClip *clip = self(t);
                   Object *point = argument(a, 0).object();
                   if (!clip || !point)
                       return Value();
                   const QPointF in(machine.toNumber(machine.getMember(point, QStringLiteral("x"))) * 20,
                                    machine.toNumber(machine.getMember(point, QStringLiteral("y"))) * 20);
                   const QTransform transform = toGlobal ? clip->toStage() : clip->toStage().inverted();
                   const QPointF out = transform.map(in);
                   machine.setMember(point, QStringLiteral("x"), out.x() / 20);
                   machine.setMember(point, QStringLiteral("y"), out.y() / 20);
                   return Value();
               });
    }
    method("hitTest", [self, host](Machine &machine, Object *t, Arguments a) {
        ScriptClip *clip = self(t);
        if (!clip)
            return Value(false);
        if (ScriptClip *other = host->asClip(argument(a, 0).object())) {
            const QRectF mine = clip->toStage().mapRect(clip->localBounds());
            const QRectF theirs = other->toStage().mapRect(other->localBounds());
            return Value(mine.intersects(theirs));
        }
        const QPointF point(machine.toNumber(argument(a, 0)) * 20, machine.toNumber(argument(a, 1)) * 20);
        if (machine.toBoolean(argument(a, 2)))
            return Value(host->input().hitsShape(clip, point));
        return Value(clip->toStage().mapRect(clip->localBounds()).contains(point));
    });
    method("startDrag", [self, host](Machine &machine, Object *t, Arguments a) {
        ScriptClip *clip = self(t);
        if (!clip)
            return Value();
        double area[4] = {};
        const bool constrained = a.size() >= 5;
        for (int i = 0; constrained && i < 4; ++i)
            area[i] = machine.toNumber(a[size_t(i) + 1]);
        host->startDrag(clip, machine.toBoolean(argument(a, 0)), constrained ? area : nullptr);
        return Value();
    });
    method("stopDrag", [host](Machine &, Object *, Arguments) {
        host->stopDrag();
        return Value();
    });
    method("getURL", [host](Machine &machine, Object *, Arguments a) {
        host->getUrl(machine.toString(argument(a, 0)), machine.toString(argument(a, 1)), avm1::UrlMethod::None, false,
                     false);
        return Value();
    });
    m_buttonPrototype = m.newObject();
    global->define(QStringLiteral("Button"),
                   m.newClass(m_buttonPrototype, [](Machine &, Object *, Arguments) { return Value(); }),
                   avm1::PropertyFlag::DontEnum);

    // Stage: the movie's own size, as under the show-all scale mode.
    Object *stage = newBroadcaster(m);
    global->define(QStringLiteral("Stage"), stage, avm1::PropertyFlag::DontEnum);
    stage->define(QStringLiteral("width"), m_movie.stageSize().width());
    stage->define(QStringLiteral("height"), m_movie.stageSize().height());
    stage->define(QStringLiteral("scaleMode"), QStringLiteral("showAll"));
    stage->define(QStringLiteral("align"), QString());
    stage->define(QStringLiteral("showMenu"), true);

    Object *key = newBroadcaster(m);
    global->define(QStringLiteral("Key"), key, avm1::PropertyFlag::DontEnum);
    // clang-format off
    const std::pair<const char *, int> keyCodes[] = {
        {"BACKSPACE", 8}, {"TAB", 9}, {"ENTER", 13}, {"SHIFT", 16}, {"CONTROL", 17}, {"CAPSLOCK", 20},
        {"ESCAPE", 27}, {"SPACE", 32}, {"PGUP", 33}, {"PGDN", 34}, {"END", 35}, {"HOME", 36}, {"LEFT", 37},
        {"UP", 38}, {"RIGHT", 39}, {"DOWN", 40}, {"INSERT", 45}, {"DELETEKEY", 46},
    };
    // clang-format on
    for (const auto &[name, code] : keyCodes)
        key->define(QString::fromLatin1(name), code);
    m.defineMethod(key, QStringLiteral("isDown"), [host](Machine &machine, Object *, Arguments a) {
        return Value(host->input().keyDown(machine.toInt32(argument(a, 0))));
    });
    m.defineMethod(key, QStringLiteral("getCode"),
                   [host](Machine &, Object *, Arguments) { return Value(host->input().lastKey()); });
    m.defineMethod(key, QStringLiteral("getAscii"),
                   [host](Machine &, Object *, Arguments) { return Value(host->input().lastAscii()); });
    m.defineMethod(key, QStringLiteral("isToggled"), [](Machine &, Object *, Arguments) { return Value(false); });

    Object *mouse = newBroadcaster(m);
    global->define(QStringLiteral("Mouse"), mouse, avm1::PropertyFlag::DontEnum);
    m.defineMethod(mouse, QStringLiteral("hide"), [host](Machine &, Object *, Arguments) {
        host->input().setMouseHidden(true);
        return Value(true);
    });
    m.defineMethod(mouse, QStringLiteral("show"), [host](Machine &, Object *, Arguments) {
        host->input().setMouseHidden(false);
        return Value(false);
    });

    for (const char *name : {"Stage", "Key", "Mouse"}) {
        Object *owner = m.getMember(global, QString::fromLatin1(name)).object();
        const QString broadcaster = QString::fromLatin1(name);
        m.defineMethod(owner, QStringLiteral("addListener"), [host, broadcaster](Machine &, Object *, Arguments a) {
            host->listen(broadcaster, argument(a, 0).object(), true);
            return Value(true);
        });
        m.defineMethod(owner, QStringLiteral("removeListener"), [host, broadcaster](Machine &, Object *, Arguments a) {
            host->listen(broadcaster, argument(a, 0).object(), false);
            return Value(true);
        });
    }

    // Sound: attachSound takes an exported DefineSound; start and stop go to the mixer with the next
    // frame. A Sound without a target sets the volume of all output, one with a target that of the
    // sounds it starts.
    Object *soundPrototype = m.newObject();
    global->define(QStringLiteral("Sound"),
                   m.newClass(soundPrototype,
                              [](Machine &, Object *t, Arguments a) {
                                  if (t) {
                                      t->define(QStringLiteral("_volume"), 100, avm1::PropertyFlag::DontEnum);
                                      t->define(QStringLiteral("_target"), argument(a, 0),
                                                avm1::PropertyFlag::DontEnum);
                                  }
                                  return Value();
                              }),
                   avm1::PropertyFlag::DontEnum);
    const auto exportedSound = [host](Machine &machine, const Value &name) -> std::optional<quint16> {
        const auto id = host->exportedCharacter(machine.toString(name));
        if (id && host->movie().sounds().contains(*id))
            return id;
        return std::nullopt;
    };
    const auto volumeOf = [](Machine &machine, Object *t) {
        const Value volume = machine.getMember(t, QStringLiteral("_volume"));
        return volume.isUndefined() ? 100 : machine.toInt32(volume);
    };
    m.defineMethod(soundPrototype, QStringLiteral("attachSound"),
                   [exportedSound](Machine &machine, Object *t, Arguments a) {
                       if (const auto id = t ? exportedSound(machine, argument(a, 0)) : std::nullopt)
                           t->define(QStringLiteral("_sound"), int(*id), avm1::PropertyFlag::DontEnum);
                       return Value();
                   });
    m.defineMethod(soundPrototype, QStringLiteral("start"), [host, volumeOf](Machine &machine, Object *t, Arguments a) {
        const Value sound = t ? machine.getMember(t, QStringLiteral("_sound")) : Value();
        if (sound.isUndefined())
            return Value();
        SoundStart start{quint16(machine.toInt32(sound)), {}};
        const double offset = machine.toNumber(argument(a, 0));
        if (std::isfinite(offset) && offset > 0)
            start.info.inPoint = quint32(std::min(offset * SoundMixer::outputRate, 4e9));
        const double loops = machine.toNumber(argument(a, 1));
        if (std::isfinite(loops) && loops > 1)
            start.info.loopCount = quint16(std::min(loops, 65535.0));
        host->requestSound({SoundRequest::Kind::Start, start, volumeOf(machine, t)});
        return Value();
    });
    m.defineMethod(soundPrototype, QStringLiteral("stop"),
                   [host, exportedSound](Machine &machine, Object *, Arguments a) {
                       if (a.empty()) {
                           host->requestSound({SoundRequest::Kind::StopAll, {}, 100});
                       } else if (const auto id = exportedSound(machine, argument(a, 0))) {
                           SoundStart stop{*id, {}};
                           stop.info.syncStop = true;
                           host->requestSound({SoundRequest::Kind::Start, stop});
                       }
                       return Value();
                   });
    m.defineMethod(soundPrototype, QStringLiteral("setVolume"), [host](Machine &machine, Object *t, Arguments a) {
        if (!t)
            return Value();
        const int volume = std::clamp(machine.toInt32(argument(a, 0)), 0, 100);
        t->define(QStringLiteral("_volume"), volume, avm1::PropertyFlag::DontEnum);
        if (machine.getMember(t, QStringLiteral("_target")).isUndefined())
            host->requestSound({SoundRequest::Kind::SetVolume, {}, volume});
        return Value();
    });
    m.defineMethod(soundPrototype, QStringLiteral("getVolume"), [volumeOf](Machine &machine, Object *t, Arguments) {
        return t ? Value(volumeOf(machine, t)) : Value(100);
    });
    for (const char *name : {"setPan", "setTransform", "loadSound"})
        m.defineMethod(soundPrototype, QString::fromLatin1(name),
                       [](Machine &, Object *, Arguments) { return Value(); });
    m.defineMethod(soundPrototype, QStringLiteral("getPan"), [](Machine &, Object *, Arguments) { return Value(0); });
    for (const char *name : {"getDuration", "getPosition", "getBytesLoaded", "getBytesTotal"})
        m.defineMethod(soundPrototype, QString::fromLatin1(name),
                       [](Machine &, Object *, Arguments) { return Value(0); });

    // Color: a colour transform on the target clip.
    Object *colorPrototype = m.newObject();
    global->define(QStringLiteral("Color"),
                   m.newClass(colorPrototype,
                              [](Machine &, Object *t, Arguments a) {
                                  if (t)
                                      t->define(QStringLiteral("_target"), argument(a, 0),
                                                avm1::PropertyFlag::DontEnum);
                                  return Value();
                              }),
                   avm1::PropertyFlag::DontEnum);
    const auto colorTarget = [host](Machine &machine, Object *t) -> ScriptClip * {
        if (!t)
            return nullptr;
        const Value target = machine.getMember(t, QStringLiteral("_target"));
        if (ScriptClip *clip = host->asClip(target.object()))
            return clip;
        return static_cast<ScriptClip *>(machine.resolveTarget(host->root(), machine.toString(target)));
    };
    m.defineMethod(colorPrototype, QStringLiteral("setRGB"), [colorTarget](Machine &machine, Object *t, Arguments a) {
        ScriptClip *clip = colorTarget(machine, t);
        if (!clip || !clip->object())
            return Value();
        const quint32 rgb = quint32(machine.toInt32(argument(a, 0)));
        swf::ColorTransform &c = clip->object()->colorTransform;
        c.redMultiplier = c.greenMultiplier = c.blueMultiplier = 0;
        c.redAdd = qint16((rgb >> 16) & 0xFF);
        c.greenAdd = qint16((rgb >> 8) & 0xFF);
        c.blueAdd = qint16(rgb & 0xFF);
        return Value();
    });
    m.defineMethod(colorPrototype, QStringLiteral("getRGB"), [colorTarget](Machine &machine, Object *t, Arguments) {
        ScriptClip *clip = colorTarget(machine, t);
        if (!clip || !clip->object())
            return Value(0);
        const swf::ColorTransform &c = clip->object()->colorTransform;
        return Value(double((c.redAdd & 0xFF) << 16 | (c.greenAdd & 0xFF) << 8 | (c.blueAdd & 0xFF)));
    });
    m.defineMethod(colorPrototype, QStringLiteral("setTransform"),
                   [colorTarget](Machine &machine, Object *t, Arguments a) {
                       ScriptClip *clip = colorTarget(machine, t);
                       Object *transform = argument(a, 0).object();
                       if (!clip || !clip->object() || !transform)
                           return Value();
                       swf::ColorTransform &c = clip->object()->colorTransform;
                       const auto field = [&](const char *name, qint16 &out, double scale) {
                           const Value value = machine.getMember(transform, QString::fromLatin1(name));
                           if (!value.isUndefined())
                               out = qint16(std::clamp(machine.toNumber(value) * scale, -32768.0, 32767.0));
                       };
                       field("ra", c.redMultiplier, 2.56);
                       field("ga", c.greenMultiplier, 2.56);
                       field("ba", c.blueMultiplier, 2.56);
                       field("aa", c.alphaMultiplier, 2.56);
                       field("rb", c.redAdd, 1);
                       field("gb", c.greenAdd, 1);
                       field("bb", c.blueAdd, 1);
                       field("ab", c.alphaAdd, 1);
                       return Value();
                   });
    m.defineMethod(colorPrototype, QStringLiteral("getTransform"),
                   [colorTarget](Machine &machine, Object *t, Arguments) {
                       ScriptClip *clip = colorTarget(machine, t);
                       Object *result = machine.newObject();
                       const swf::ColorTransform c =
                           clip && clip->object() ? clip->object()->colorTransform : swf::ColorTransform{};
                       machine.setMember(result, QStringLiteral("ra"), c.redMultiplier / 2.56);
                       machine.setMember(result, QStringLiteral("ga"), c.greenMultiplier / 2.56);
                       machine.setMember(result, QStringLiteral("ba"), c.blueMultiplier / 2.56);
                       machine.setMember(result, QStringLiteral("aa"), c.alphaMultiplier / 2.56);
                       machine.setMember(result, QStringLiteral("rb"), double(c.redAdd));
                       machine.setMember(result, QStringLiteral("gb"), double(c.greenAdd));
                       machine.setMember(result, QStringLiteral("bb"), double(c.blueAdd));
                       machine.setMember(result, QStringLiteral("ab"), double(c.alphaAdd));
                       return Value(result);
                   });

    // System.capabilities: a desktop player on Linux.
    Object *system = m.newObject();
    global->define(QStringLiteral("System"), system, avm1::PropertyFlag::DontEnum);
    Object *capabilities = m.newObject();
    system->define(QStringLiteral("capabilities"), capabilities);
    capabilities->define(QStringLiteral("version"), QStringLiteral("LNX 8,0,0,0"));
    capabilities->define(QStringLiteral("os"), QStringLiteral("Linux"));
    capabilities->define(QStringLiteral("playerType"), QStringLiteral("StandAlone"));
    capabilities->define(QStringLiteral("language"), QStringLiteral("es"));
    capabilities->define(QStringLiteral("hasAudio"), true);
    capabilities->define(QStringLiteral("hasMP3"), true);
    capabilities->define(QStringLiteral("hasVideoEncoder"), false);
    capabilities->define(QStringLiteral("screenResolutionX"), 1920);
    capabilities->define(QStringLiteral("screenResolutionY"), 1080);
    capabilities->define(QStringLiteral("isDebugger"), false);
    m.defineMethod(system, QStringLiteral("showSettings"), [](Machine &, Object *, Arguments) { return Value(); });

    // ContextMenu: the menu the window shows is its own; hiding built-in items is accepted.
    Object *menuPrototype = m.newObject();
    global->define(QStringLiteral("ContextMenu"),
                   m.newClass(menuPrototype,
                              [](Machine &machine, Object *t, Arguments) {
                                  if (t) {
                                      machine.setMember(t, QStringLiteral("builtInItems"), machine.newObject());
                                      machine.setMember(t, QStringLiteral("customItems"), machine.newArray());
                                  }
                                  return Value();
                              }),
                   avm1::PropertyFlag::DontEnum);
    m.defineMethod(menuPrototype, QStringLiteral("hideBuiltInItems"), [](Machine &machine, Object *t, Arguments) {
        if (Object *items = t ? machine.getMember(t, QStringLiteral("builtInItems")).object() : nullptr) {
            for (const char *name : {"save", "zoom", "quality", "play", "loop", "rewind", "forward_back", "print"})
                machine.setMember(items, QString::fromLatin1(name), false);
        }
        return Value();
    });

    Object *textFieldPrototype = m.newObject();
    global->define(QStringLiteral("TextField"),
                   m.newClass(textFieldPrototype, [](Machine &, Object *, Arguments) { return Value(); }),
                   avm1::PropertyFlag::DontEnum);
}

} // namespace playback
