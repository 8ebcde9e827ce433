#pragma once

#include "avm1/builtins.h"

#include <QString>

namespace playback {
class Movie;
class ScriptHost;
} // namespace playback

// The display-side classes and objects a movie's scripts reach, one install function per class; the
// ECMAScript ones come with the machine (avm1/builtins.h).
namespace playback::builtins {

using avm1::Arguments;
using avm1::Machine;
using avm1::Object;
using avm1::Value;
using avm1::builtins::argument;

// MovieClip and Button return the prototype their instances get.
Object *installMovieClip(Machine &machine, ScriptHost &host);
// beginFill, lineTo and the rest, drawing into the clip's own shape.
void defineDrawingMethods(Machine &machine, Object *movieClipPrototype);
Object *installButton(Machine &machine);
void installStage(Machine &machine, const Movie &movie);
void installKey(Machine &machine, ScriptHost &host);
void installMouse(Machine &machine, ScriptHost &host);
void installSound(Machine &machine, ScriptHost &host);
void installColor(Machine &machine, ScriptHost &host);
void installSystem(Machine &machine, const Movie &movie);
void installAccessibility(Machine &machine);
void installSharedObject(Machine &machine);
void installExternalInterface(Machine &machine);
void installContextMenu(Machine &machine);
Object *installTextField(Machine &machine, ScriptHost &host);
void installSelection(Machine &machine, ScriptHost &host);
void installTextFormat(Machine &machine, ScriptHost &host);
void installLoadVars(Machine &machine, ScriptHost &host);
void installMovieClipLoader(Machine &machine, ScriptHost &host);

// flash.geom: the classes other built-ins build their answers with.
struct GeomClasses
{
    avm1::FunctionObject *point = nullptr;
    avm1::FunctionObject *rectangle = nullptr;
    avm1::FunctionObject *matrix = nullptr;
    avm1::FunctionObject *colorTransform = nullptr;
};
GeomClasses installGeom(Machine &machine);
// ColorTransform and Transform, which fill in geom.colorTransform, and MovieClip.prototype.transform.
void installTransform(Machine &machine, Object *movieClipPrototype, GeomClasses &geom);
// BitmapData, and MovieClip.prototype.attachBitmap.
void installBitmapData(Machine &machine, ScriptHost &host, Object *movieClipPrototype, const GeomClasses &geom);
// flash.filters' blur, drop shadow, glow, bevel, colour matrix and convolution, and MovieClip.filters
// (Flash 8 movies).
void installFilters(Machine &machine, Object *movieClipPrototype);

// A URL-encoded form ("a=1&b=dos+palabras") set as variables of `target`, and an object's
// enumerable members written as one.
void decodeVariables(Machine &machine, Object *target, const QString &text);
QString encodeVariables(Machine &machine, Object *source);
// LoadVars.load and XML.load: the file at `address` beside the movie arrives after this frame as
// self.onData(text), or self.onData(undefined) when it cannot be read; meanwhile `loaded` is false
// and getBytesLoaded/getBytesTotal read _bytesLoaded and _bytesTotal. False for a network address,
// which hands the movie over.
bool loadText(ScriptHost &host, Object *self, const QString &address);

// A global class with that constructor, or one that does nothing; returns its prototype.
Object *defineClass(Machine &machine, const QString &name, avm1::NativeFunction constructor = {});
// A global object with a listener list, as Stage, Key and Mouse are; it gets addListener,
// removeListener and broadcastMessage from defineListenerMethods once its own members are in place.
// Without a name they go on a prototype, whose instances hold their own _listeners.
Object *newBroadcaster(Machine &machine, const QString &name);
// A getter (and a setter unless none is given) on `object`, hidden from for..in as built-ins are.
void defineAccessor(Machine &machine, Object *object, const QString &name, avm1::NativeFunction get,
                    avm1::NativeFunction set = {});
// flash.<name>, made on first use. The flash packages are hidden from movies before SWF 8, as in Flash.
Object *flashPackage(Machine &machine, const QString &name);
void defineListenerMethods(Machine &machine, Object *broadcaster, const QString &name);

} // namespace playback::builtins
