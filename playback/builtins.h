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
void installTextFormat(Machine &machine);
void installLoadVars(Machine &machine, ScriptHost &host);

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
Object *newBroadcaster(Machine &machine, const QString &name);
void defineListenerMethods(Machine &machine, Object *broadcaster, const QString &name);

} // namespace playback::builtins
