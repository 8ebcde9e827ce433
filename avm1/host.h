#pragma once

#include "avm1/value.h"

#include <QString>

#include <vector>

namespace avm1 {

class Machine;
class Object;

// The display properties in GetProperty/SetProperty index order.
enum class ClipProperty : quint8 {
    X,
    Y,
    XScale,
    YScale,
    CurrentFrame,
    TotalFrames,
    Alpha,
    Visible,
    Width,
    Height,
    Rotation,
    Target,
    FramesLoaded,
    Name,
    DropTarget,
    Url,
    HighQuality,
    FocusRect,
    SoundBufTime,
    Quality,
    XMouse,
    YMouse,
};
constexpr int clipPropertyCount = 22;
QString clipPropertyName(ClipProperty property);

// A movie clip, button or text field of the movie, as the machine sees it. The playback layer implements it.
class Clip
{
public:
    virtual ~Clip() = default;

    virtual QString name() const = 0;
    virtual Clip *parent() const = 0;
    // The child with that instance name.
    virtual Clip *child(const QString &name, bool caseSensitive) const = 0;
    // The instance names of the children child() finds, for for..in.
    virtual std::vector<QString> childNames() const { return {}; }
    // _levelN when this is a level, -1 otherwise.
    virtual int level() const { return -1; }
    // _lockroot: _root in the clip and below it is the clip, not its level.
    virtual bool locksRoot() { return false; }
    // typeof names a text field or a button "object".
    virtual bool isTextField() const { return false; }
    virtual bool isButton() const { return false; }

    // The machine answers _target, _name, _currentframe, _totalframes and _framesloaded itself from the
    // functions here; property() gives the others. setProperty gets _name too. Values arrive converted:
    // numbers for the numeric ones (NaN never arrives), a Boolean for _visible and _focusrect (undefined
    // for a _focusrect set to null or undefined), a string for _name and _quality; read-only ones never
    // arrive.
    virtual Value property(ClipProperty property) const = 0;
    virtual void setProperty(ClipProperty property, const Value &value) = 0;

    // Frames count from 0 here; ActionScript's 1-based numbers are converted by the machine.
    virtual void gotoFrame(int frame, bool play) = 0;
    // False when the clip has no such label.
    virtual bool gotoLabel(const QString &label, bool play) = 0;
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual void nextFrame() = 0;
    virtual void prevFrame() = 0;
    // 0-based, like gotoFrame; _currentframe is this plus one.
    virtual int currentFrame() const = 0;
    virtual int totalFrames() const = 0;
    virtual int framesLoaded() const = 0;
    virtual qint64 bytesLoaded() const = 0;
    virtual qint64 bytesTotal() const = 0;
};

enum class UrlMethod : quint8 { None, Get, Post };

// What the machine asks of the movie that runs it.
class Host
{
public:
    virtual ~Host() = default;

    virtual Clip *level(int number) const = 0;
    virtual void trace(const QString &text) = 0;
    // Milliseconds since the movie started: getTimer() and the timers' clock.
    virtual double timer() const = 0;
    // GetURL / GetURL2; loadTarget and loadVariables tell loadMovie and loadVariables apart. The
    // target of a load comes as the clip's full path when the clip exists, as it was given otherwise.
    virtual void getUrl(const QString &url, const QString &target, UrlMethod method, bool loadTarget,
                        bool loadVariables) = 0;

    // The prototype a clip's script object gets (MovieClip.prototype and the like); null means Object.prototype.
    virtual Object *prototypeFor(Machine &machine, Clip *clip)
    {
        Q_UNUSED(machine)
        Q_UNUSED(clip)
        return nullptr;
    }
    // Object.registerClass(symbol, constructor); false when the movie has no such symbol.
    virtual bool registerClass(const QString &symbol, Object *constructor)
    {
        Q_UNUSED(symbol)
        Q_UNUSED(constructor)
        return false;
    }
    virtual void cloneSprite(Clip *source, const QString &name, int depth)
    {
        Q_UNUSED(source)
        Q_UNUSED(name)
        Q_UNUSED(depth)
    }
    virtual void removeSprite(Clip *clip) { Q_UNUSED(clip) }
    virtual void startDrag(Clip *clip, bool lockCenter, const double *constraint)
    {
        Q_UNUSED(clip)
        Q_UNUSED(lockCenter)
        Q_UNUSED(constraint)
    }
    virtual void stopDrag() {}
    // The Call action: runs the actions of one of the clip's frames (a number or a label).
    virtual void callFrame(Clip *clip, const QString &frame)
    {
        Q_UNUSED(clip)
        Q_UNUSED(frame)
    }
    virtual void stopSounds() {}
    virtual void toggleQuality() {}
    // A script reached a name that holds nothing: a variable, a function it calls, or a method of
    // `clip` (null for the others). Flash gives undefined; a host may know the name for one of
    // Flash's built-ins that it lacks.
    virtual void reachedUndefined(const QString &name, Clip *clip)
    {
        Q_UNUSED(name)
        Q_UNUSED(clip)
    }
    // A script reached a built-in by a way the machine cannot follow (an ASnative table it lacks).
    virtual void reachedUnsupported(const QString &builtin) { Q_UNUSED(builtin) }
};

} // namespace avm1
