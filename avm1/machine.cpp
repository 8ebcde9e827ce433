/*
 * Holds the run-time core of a Flash ActionScript engine: its object model, value conversions and
 * entry points for the host. Outside calls go through begin and finish, with the interpreter or
 * callValue running in between; reads go from getMember to lookup, writes through setMember, and
 * both call getters, setters and watchers through callAccessor. Errors are not C++ exceptions:
 * throwValue and abort set m_unwind, and the code on the way out tests unwinding() and gives up.
 * Limits on steps, memory, elements and depth end in abort. Objects are collected when the
 * outermost call has ended, because running code holds objects the collector cannot see.
 */
#include "avm1/machine.h"

#include "avm1/builtins.h"
#include "avm1/interpreter.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace avm1 {

namespace {

// A script can close a prototype chain into a loop through __proto__, so walks along a chain stop
// after this many hops. In lookup reaching the limit aborts the script; the other walks just end.
constexpr int prototypeChainLimit = 256;
// How many calls for the same holder and name may be nested in callAccessor: with 65 already
// running, the next one is refused.
constexpr int accessorNestingLimit = 65;
// What an object and a property take, with their allocations and index entries, as measured.
constexpr qsizetype objectBytes = qsizetype(sizeof(Object)) + 96;
constexpr qsizetype propertyBytes = qsizetype(sizeof(Property)) + 96;

// clang-format off
constexpr const char *clipPropertyNames[clipPropertyCount] = {
    "_x", "_y", "_xscale", "_yscale", "_currentframe", "_totalframes", "_alpha", "_visible", "_width",
    "_height", "_rotation", "_target", "_framesloaded", "_name", "_droptarget", "_url", "_highquality",
    "_focusrect", "_soundbuftime", "_quality", "_xmouse", "_ymouse",
};
// clang-format on

bool clipPropertyByName(const QString &name, ClipProperty *property)
{
    // Every name in the table starts with an underscore, so ordinary member names leave here
    // without 22 comparisons.
    if (!name.startsWith(QLatin1Char('_')))
        return false;
    // The position in the table becomes the enumerator, so the names must stay in the order of
    // ClipProperty.
    for (int i = 0; i < clipPropertyCount; ++i) {
        // Case is ignored whatever the SWF version, unlike ordinary member names, which follow
        // caseSensitive().
        if (name.compare(QLatin1String(clipPropertyNames[i]), Qt::CaseInsensitive) == 0) {
            *property = ClipProperty(i);
            return true;
        }
    }
    return false;
}

// Climbs to the topmost clip, ignoring locksRoot. The hop limit ends the walk should the parents
// ever form a loop.
Clip *levelOf(Clip *clip)
{
    for (int hops = 0; clip && clip->parent() && hops < 10000; ++hops)
        clip = clip->parent();
    return clip;
}

// Like levelOf, but a clip that locks its root ends the climb, the starting clip included, so
// _root inside it means that clip.
Clip *rootOf(Clip *clip)
{
    for (int hops = 0; clip && clip->parent() && !clip->locksRoot() && hops < 10000; ++hops)
        clip = clip->parent();
    return clip;
}

// "_level12" → 12; -1 when the name is not a level.
int levelNumber(QStringView name, Qt::CaseSensitivity sensitivity)
{
    // Size 6 is the bare word "_level" with no digits after it.
    if (!name.startsWith(QLatin1String("_level"), sensitivity) || name.size() == 6)
        return -1;
    bool ok = false;
    // toInt refuses trailing text and numbers too big for an int, so "_level1x" gives -1 and is
    // then looked up as an ordinary child name.
    const int number = name.mid(6).toInt(&ok);
    return ok && number >= 0 ? number : -1;
}

} // namespace

// The enumerator indexes the table without a range check, so it must be a real property below
// clipPropertyCount.
QString clipPropertyName(ClipProperty property) { return QLatin1String(clipPropertyNames[int(property)]); }

Machine::Machine(Host &host) : m_host(host) { installBuiltins(); }

Machine::~Machine() = default;

// The order matters: the object prototype comes first because the others inherit from it, and all
// prototypes exist before the installers run, since newFunction takes m_functionPrototype for each
// method it makes.
void Machine::installBuiltins()
{
    m_objectPrototype = m_heap.make<Object>(nullptr);
    m_functionPrototype = m_heap.make<Object>(m_objectPrototype);
    m_global = m_heap.make<Object>(m_objectPrototype);
    m_arrayPrototype = m_heap.make<ArrayObject>(m_objectPrototype);
    // The String, Number and Boolean prototypes are wrappers themselves, so each needs a primitive
    // of its own kind: empty text, 0 and false.
    m_stringPrototype = m_heap.make<Object>(m_objectPrototype, Object::Kind::String);
    m_stringPrototype->setPrimitive(QString());
    m_numberPrototype = m_heap.make<Object>(m_objectPrototype, Object::Kind::Number);
    m_numberPrototype->setPrimitive(0);
    m_booleanPrototype = m_heap.make<Object>(m_objectPrototype, Object::Kind::Boolean);
    m_booleanPrototype->setPrimitive(false);
    m_datePrototype = m_heap.make<Object>(m_objectPrototype);
    builtins::installObject(*this);
    builtins::installFunction(*this);
    builtins::installArray(*this, m_arrayPrototype);
    builtins::installString(*this, m_stringPrototype);
    builtins::installNumberAndBoolean(*this, m_numberPrototype, m_booleanPrototype);
    builtins::installMath(*this);
    builtins::installDate(*this, m_datePrototype);
    builtins::installError(*this);
    builtins::installGlobals(*this);
    builtins::installXml(*this);
    builtins::installNativeTables(*this);
}

// Entry and exit of every outside call: the budget is per outermost call.
void Machine::begin(int swfVersion)
{
    // A nested call, such as a native calling back into a script, shares the outer call's step
    // count and must not wipe a throw or abort that is still on its way out.
    if (m_entries == 0) {
        m_steps = 0;
        m_unwind = Unwind::None;
        m_abortStatus = Status::Completed;
    }
    ++m_entries;
    m_swfVersion = swfVersion;
}

// Turns the unwinding state into a status. An uncaught throw is consumed here even in a nested
// call, so the outer script goes on; an abort stays set until the outermost call ends, so
// everything around it stops too.
Status Machine::finish(const Value &result)
{
    --m_entries;
    Status status = Status::Completed;
    if (m_unwind == Unwind::Abort)
        status = m_abortStatus;
    else if (m_unwind == Unwind::Throw) {
        status = Status::UncaughtException;
        m_unwind = Unwind::None;
    }
    if (m_entries == 0) {
        m_unwind = Unwind::None;
        m_depth = 0;
        // The keys hold raw object pointers, so they must be gone before collect frees objects; a
        // later object at the same address would otherwise inherit an old count.
        m_accessorDepths.clear();
        constexpr qsizetype smallHeap = 20000;
        // Waiting until the heap has doubled keeps the cost of collecting in proportion to what is
        // made. With 15000 objects left last time it runs above 30000; with 5000 left the floor of
        // 20000 applies.
        if (m_heap.size() > std::max(smallHeap, 2 * m_liveAfterCollection))
            collect(result);
    }
    return status;
}

// The first abort keeps its status, and an abort replaces a pending throw, so a script cannot
// catch its way out of a limit.
void Machine::abort(Status status)
{
    if (m_unwind != Unwind::Abort) {
        m_unwind = Unwind::Abort;
        m_abortStatus = status;
    }
}

// Resets what scripts share within a frame. The global registers are collection roots, so clearing
// them also lets go of the objects they held.
void Machine::endFrame()
{
    m_stack.clear();
    for (Value &value : m_globalRegisters)
        value = {};
}

Status Machine::run(const QByteArray &actions, int swfVersion, Clip *target)
{
    // While an abort is on its way out no new script starts. This returns before begin, so the
    // entry count stays balanced.
    if (m_entries > 0 && m_unwind == Unwind::Abort)
        return m_abortStatus;
    begin(swfVersion);
    // Without a target clip the script gets a null object, and no script object is made for it.
    Interpreter::runTopLevel(*this, actions, swfVersion, target ? clipObject(target) : nullptr);
    return finish();
}

// A value that is not a function is no error: the result is undefined and the status Completed. An
// object handed back through result survives the collection in finish, but a later one may free it
// unless something else keeps it.
Status Machine::call(const Value &function, const Value &thisValue, Arguments arguments, Value *result)
{
    if (m_entries > 0 && m_unwind == Unwind::Abort)
        return m_abortStatus;
    begin(m_swfVersion);
    const Value value = callValue(function, thisValue, arguments);
    if (result)
        *result = value;
    // The value is passed on because finish may collect, and a fresh object returned by the
    // function may have no other root.
    return finish(value);
}

// Looks the method up like a script would, prototypes and getters included. A missing method or a
// member that is not a function leaves the result undefined and still counts as Completed.
Status Machine::callMethod(Object *object, const QString &name, Arguments arguments, Value *result)
{
    if (!object)
        return Status::Completed;
    begin(m_swfVersion);
    const Value function = getMember(object, name);
    Value value;
    if (function.object() && function.object()->kind() == Object::Kind::Function)
        value = callValue(function, object, arguments);
    if (result)
        *result = value;
    return finish(value);
}

// Advances the script clock and fires what has come due. Each timer gets its own begin and finish,
// so when no script is running each has a full step budget and one failing timer does not stop the
// rest.
Status Machine::tick(double elapsedMilliseconds)
{
    m_clock += elapsedMilliseconds;
    Status status = Status::Completed;
    // Timers added while firing wait for the next tick; a timer cleared while firing is skipped.
    std::vector<int> due;
    for (const auto &[id, timer] : m_timers)
        if (timer.due <= m_clock)
            due.push_back(id);
    // Ids are kept rather than iterators because a callback may add or remove timers, which is
    // also why each id is looked up again before it fires.
    for (int id : due) {
        auto found = m_timers.find(id);
        if (found == m_timers.end())
            continue;
        // A copy, because the callback may clear its own timer and destroy the stored entry while
        // its function and arguments are still in use.
        Timer timer = found->second;
        // The next time is set before the call, so that a callback clearing its timer has the last
        // word. It counts from now, so missed rounds are not made up: with an interval of 100 due
        // at 100 and the clock at 350, it fires once and is next due at 450. The minimum of 1
        // keeps an interval of 0 moving forward.
        if (timer.repeat)
            found->second.due = m_clock + std::max(timer.interval, 1.0);
        else
            m_timers.erase(found);
        begin(m_swfVersion);
        Value function = timer.function;
        // A timer set by method name looks the method up at each firing, so a method replaced in
        // the meantime is the one that runs.
        if (!timer.method.isEmpty())
            function = getMember(timer.thisValue, timer.method);
        callValue(function, timer.thisValue, timer.arguments);
        const Status result = finish();
        // If several timers fail, the status of the last failure is returned.
        if (result != Status::Completed)
            status = result;
    }
    return status;
}

// The first firing is one period from now. A negative, NaN or infinite interval becomes 0, which
// makes the timer due at the next tick. Ids count up and are not given out again after removal.
int Machine::addTimer(const Value &function, const Value &thisValue, const QString &method, double interval,
                      std::vector<Value> arguments, bool repeat)
{
    const int id = m_nextTimer++;
    const double period = std::isfinite(interval) ? std::max(interval, 0.0) : 0.0;
    m_timers[id] = Timer{function, thisValue, method, std::move(arguments), period, m_clock + period, repeat};
    return id;
}

bool Machine::removeTimer(int id) { return m_timers.erase(id) > 0; }

// Each clip has one script object, made on first use and kept in m_clips, so members set by
// scripts persist and two references to the same clip compare equal.
Object *Machine::clipObject(Clip *clip)
{
    if (!clip)
        return nullptr;
    ClipObject *&object = m_clips[clip];
    if (!object) {
        // The host may choose the prototype, for example one for a registered class; null falls
        // back to the plain object prototype.
        Object *prototype = m_host.prototypeFor(*this, clip);
        object = m_heap.make<ClipObject>(prototype ? prototype : m_objectPrototype, clip);
    }
    return object;
}

// Taking the entry out of m_clips ends its life as a collection root. Scripts may still hold the
// object, so it is detached from the clip, and code reading clip() has to test for null.
void Machine::clipRemoved(Clip *clip)
{
    if (ClipObject *object = m_clips.take(clip))
        object->detach();
}

// Removes one entry, so an object entered twice as an extra root needs two releases. An object
// that is not a root is ignored.
void Machine::release(Object *object)
{
    const auto found = std::find(m_extraRoots.begin(), m_extraRoots.end(), object);
    if (found != m_extraRoots.end())
        m_extraRoots.erase(found);
}

// Does nothing while a script runs: objects held in C++ locals of the running calls are not among
// the roots and would be freed.
void Machine::collectGarbage()
{
    if (m_entries == 0)
        collect({});
}

// Visits every root from which objects must stay reachable. A new member of Machine that keeps an
// object between calls has to be added here, or that object is freed under it.
void Machine::collect(const Value &alsoKeep)
{
    m_heap.collect([&](const std::function<void(Object *)> &visit) {
        if (Object *object = alsoKeep.object())
            visit(object);
        for (Object *root : {m_global, m_objectPrototype, m_functionPrototype, m_arrayPrototype, m_stringPrototype,
                             m_numberPrototype, m_booleanPrototype, m_datePrototype})
            visit(root);
        // A clip's object stays alive as long as its clip is registered, even when no script
        // refers to it.
        for (ClipObject *clip : std::as_const(m_clips))
            visit(clip);
        for (Object *root : m_extraRoots)
            visit(root);
        for (const Value &value : m_globalRegisters)
            if (Object *object = value.object())
                visit(object);
        // finish leaves the exception in place after an uncaught throw, so its object has to
        // outlive this collection.
        for (const Value &value : {m_exception})
            if (Object *object = value.object())
                visit(object);
        for (const auto &entry : m_timers) {
            const Timer &timer = entry.second;
            for (const Value *value : {&timer.function, &timer.thisValue})
                if (Object *object = value->object())
                    visit(object);
            for (const Value &value : timer.arguments)
                if (Object *object = value.object())
                    visit(object);
        }
    });
    // The survivors are the measure by which finish decides when to collect again.
    m_liveAfterCollection = m_heap.size();
}

// A null prototype means the default one, not none; an object without a prototype needs
// setPrototype afterwards. Past the object limit the object is still made, and the pending abort
// stops the script.
Object *Machine::newObject(Object *prototype, Object::Kind kind)
{
    chargeObject();
    return m_heap.make<Object>(prototype ? prototype : m_objectPrototype, kind);
}

// A list over the element limit yields an empty array with an abort pending, so callers still have
// an object to work with.
ArrayObject *Machine::newArray(std::vector<Value> elements)
{
    chargeObject();
    ArrayObject *array = m_heap.make<ArrayObject>(m_arrayPrototype);
    if (checkElementCount(qsizetype(elements.size())))
        array->assign(std::move(elements));
    return array;
}

// The second function may be left empty; construct then makes a plain instance and runs the first
// one on it.
FunctionObject *Machine::newFunction(NativeFunction function, NativeFunction constructor)
{
    chargeObject();
    FunctionObject *object = m_heap.make<FunctionObject>(m_functionPrototype);
    object->native = std::move(function);
    object->nativeConstructor = std::move(constructor);
    return object;
}

// Links function and prototype both ways, so instances find their constructor through the chain.
// Neither link shows up in for..in, and deleteMember refuses to remove them.
FunctionObject *Machine::newClass(Object *prototype, NativeFunction function, NativeFunction constructor)
{
    FunctionObject *object = newFunction(std::move(function), std::move(constructor));
    object->define(QStringLiteral("prototype"), prototype, DontEnum | DontDelete);
    prototype->define(QStringLiteral("constructor"), object, DontEnum | DontDelete);
    return object;
}

// Every request makes a new function object, so asking twice for the same entry gives two that are
// not equal. An unknown category gives null; the index is passed on to the table unchecked.
FunctionObject *Machine::nativeFunction(int category, int index)
{
    const auto found = m_nativeTables.find(category);
    if (found == m_nativeTables.end())
        return nullptr;
    return newFunction([table = found->second, index](Machine &m, Object *self, Arguments args) {
        return table(m, self, args, index);
    });
}

void Machine::defineMethod(Object *object, const QString &name, NativeFunction function)
{
    object->define(name, newFunction(std::move(function)), DontEnum | DontDelete);
}

// Converts as scripts see it. Objects may run script code here through their toString, so a throw
// or abort can be pending afterwards.
QString Machine::toString(const Value &value)
{
    switch (value.type()) {
    case Type::Undefined:
        return m_swfVersion >= 7 ? QStringLiteral("undefined") : QString();
    case Type::Null:
        return QStringLiteral("null");
    case Type::Boolean:
        return value.boolean() ? QStringLiteral("true") : QStringLiteral("false");
    case Type::Number:
        return numberToString(value.number());
    case Type::String:
        return value.string();
    case Type::Object:
        break;
    }
    Object *object = value.object();
    // A clip prints as its dot path, such as _level0.a.b, without its toString being asked. The
    // object of a removed clip goes on as an ordinary object.
    if (object->kind() == Object::Kind::Clip) {
        if (Clip *clip = static_cast<ClipObject *>(object)->clip())
            return targetPath(clip);
    }
    // A toString that gives no text prints as the object's type.
    const Value text = toPrimitive(value, true);
    // Only real text is accepted: a toString that returns the number 5 prints as [type Object],
    // not as 5.
    if (text.isString())
        return text.string();
    return object->kind() == Object::Kind::Function ? QStringLiteral("[type Function]")
                                                    : QStringLiteral("[type Object]");
}

// Converts by SWF version: undefined and null are NaN from SWF 7 and 0 before it. Objects may run
// their valueOf.
double Machine::toNumber(const Value &value)
{
    switch (value.type()) {
    case Type::Undefined:
    case Type::Null:
        return m_swfVersion >= 7 ? std::nan("") : 0.0;
    case Type::Boolean:
        return value.boolean() ? 1 : 0;
    case Type::Number:
        return value.number();
    case Type::String:
        return stringToNumber(value.string(), m_swfVersion);
    case Type::Object:
        break;
    }
    const Value primitive = toPrimitiveNumber(value);
    // A result that is still an object becomes NaN instead of being converted again, which also
    // keeps the recursion to one step. An undefined result follows the version rule above, so it
    // gives 0 before SWF 7.
    return primitive.isObject() ? std::nan("") : toNumber(primitive);
}

// Never runs script code: an object is true whatever it wraps, a boxed false included.
bool Machine::toBoolean(const Value &value) const
{
    switch (value.type()) {
    case Type::Undefined:
    case Type::Null:
        return false;
    case Type::Boolean:
        return value.boolean();
    case Type::Number:
        return !std::isnan(value.number()) && value.number() != 0;
    case Type::String: {
        if (m_swfVersion >= 7)
            return !value.string().isEmpty();
        // Before SWF 7 text counts by its number, so "0" is false; from SWF 7 on it is true
        // because it is not empty.
        const double number = stringToNumber(value.string(), m_swfVersion);
        return !std::isnan(number) && number != 0;
    }
    case Type::Object:
        return true;
    }
    return false;
}

// Boxes a primitive into a fresh wrapper at each call, so members set on the result are lost
// unless the wrapper is kept. Undefined and null give no object, which callers must test for.
Object *Machine::toObject(const Value &value)
{
    Object *prototype = nullptr;
    Object::Kind kind = Object::Kind::Plain;
    switch (value.type()) {
    case Type::Undefined:
    case Type::Null:
        return nullptr;
    case Type::Object:
        return value.object();
    case Type::Boolean:
        prototype = m_booleanPrototype, kind = Object::Kind::Boolean;
        break;
    case Type::Number:
        prototype = m_numberPrototype, kind = Object::Kind::Number;
        break;
    case Type::String:
        prototype = m_stringPrototype, kind = Object::Kind::String;
        break;
    }
    chargeObject();
    Object *wrapper = m_heap.make<Object>(prototype, kind);
    wrapper->setPrimitive(value);
    // A String object's length is its own property, which a script may overwrite but not delete.
    if (kind == Object::Kind::String)
        wrapper->define(QStringLiteral("length"), double(value.string().size()), DontEnum | DontDelete);
    return wrapper;
}

Value Machine::toPrimitive(const Value &value, bool preferString)
{
    // Flash asks one method only: valueOf for numbers and sums (toString for dates from SWF 6), toString for
    // text. Whatever it returns, even an object, is the answer; without the method, and for _global, it is
    // undefined.
    Object *object = value.object();
    if (!object)
        return value;
    if (object == m_global)
        return {};
    const bool useString = preferString || (object->kind() == Object::Kind::Date && m_swfVersion > 5);
    const Value function = getMember(object, useString ? QStringLiteral("toString") : QStringLiteral("valueOf"));
    // Reading the member may have run a getter that threw, so the pending unwind is tested before
    // anything is called.
    if (unwinding() || !function.object() || function.object()->kind() != Object::Kind::Function)
        return {};
    return callValue(function, object, {});
}

// Leaves a live clip as it is instead of asking its valueOf; toNumber then sees an object and
// makes it NaN.
Value Machine::toPrimitiveNumber(const Value &value)
{
    const Object *object = value.object();
    if (object && object->kind() == Object::Kind::Clip && static_cast<const ClipObject *>(object)->clip())
        return value;
    return toPrimitive(value);
}

// Text fields and buttons are clips inside but report "object". The object of a removed clip has
// no clip left to ask and reports "movieclip".
QString Machine::typeOf(const Value &value) const
{
    switch (value.type()) {
    case Type::Undefined:
        return QStringLiteral("undefined");
    case Type::Null:
        return QStringLiteral("null");
    case Type::Boolean:
        return QStringLiteral("boolean");
    case Type::Number:
        return QStringLiteral("number");
    case Type::String:
        return QStringLiteral("string");
    case Type::Object:
        break;
    }
    switch (value.object()->kind()) {
    case Object::Kind::Function:
        return QStringLiteral("function");
    case Object::Kind::Clip: {
        const Clip *clip = static_cast<const ClipObject *>(value.object())->clip();
        return clip && (clip->isTextField() || clip->isButton()) ? QStringLiteral("object")
                                                                 : QStringLiteral("movieclip");
    }
    default:
        return QStringLiteral("object");
    }
}

// Finds a member along the prototype chain and sets found to whether there was one, since
// undefined is also a valid value. While object climbs, self stays at the start and is the this of
// any getter. Getters run script code, so a throw may be pending on return.
Value Machine::lookup(Object *object, const QString &name, bool *found)
{
    const bool sensitive = caseSensitive();
    Object *self = object;
    // For super the search begins one prototype above its base, so an overridden method finds the
    // version it overrides, while getters still see the real instance.
    if (object->kind() == Object::Kind::Super) {
        self = static_cast<SuperObject *>(object)->self();
        Object *home = static_cast<SuperObject *>(object)->base();
        object = home ? home->prototype() : nullptr;
    }
    for (int hops = 0; object && hops < prototypeChainLimit; ++hops, object = object->prototype()) {
        switch (object->kind()) {
        case Object::Kind::Array: {
            // An array's elements and length are inherited like any member.
            auto *array = static_cast<ArrayObject *>(object);
            quint32 index = 0;
            // An index beyond the dense part may still be stored as a named property, so it falls
            // through to the search below.
            if (parseArrayIndex(name, &index) && index < array->dense().size()) {
                *found = true;
                return array->dense()[index];
            }
            if (name.compare(QLatin1String("length"), sensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0) {
                *found = true;
                return double(array->scriptLength());
            }
            break;
        }
        case Object::Kind::Clip:
            // Children, _x and the like belong to the clip asked itself. A clip object further up
            // a chain contributes only its stored properties.
            if (hops == 0) {
                const Value value = getClipMember(static_cast<ClipObject *>(object), name, found);
                if (*found)
                    return value;
                // getClipMember has already searched the clip's stored properties, so the search
                // moves straight on to the prototype.
                continue;
            }
            break;
        default:
            break;
        }
        Property *property = object->properties().find(name, sensitive);
        // A property hidden from this SWF version does not end the search; one of the same name
        // further up can still be found.
        if (property && !hiddenFromVersion(property->flags, m_swfVersion)) {
            *found = true;
            // A getter skipped past the nesting limit shows the value kept beside it.
            Value result;
            // callAccessor returns false before running anything, so property is still valid for
            // the fallback.
            if (property->getter && callAccessor(object, name, property->getter, self, {}, &result))
                return result;
            return property->value;
        }
    }
    // Flash ends the whole script on a prototype chain that loops.
    if (object)
        abort(Status::StackOverflow);
    *found = false;
    return {};
}

Value Machine::getMember(const Value &value, const QString &name)
{
    // Answers without making a wrapper object. Other spellings of length, valid where case is
    // ignored, find the wrapper's own property instead.
    if (value.isString() && name == QLatin1String("length"))
        return double(value.string().size());
    // Undefined and null have no members: reading one gives undefined, not an error.
    Object *object = toObject(value);
    if (!object)
        return {};
    if (name == QLatin1String("__proto__")) {
        // Without a prototype the member is not there at all.
        if (object->kind() != Object::Kind::Super)
            return object->prototype() ? Value(object->prototype()) : Value();
        // super stands where its lookups start, one prototype above its class's; past the top it is undefined.
        Object *home = static_cast<SuperObject *>(object)->base();
        Object *start = home ? home->prototype() : nullptr;
        return start && start->prototype() ? Value(start->prototype()) : Value();
    }
    bool found = false;
    return lookup(object, name, &found);
}

// Searches in a fixed order: stored members, child clips, built-in properties, then names such as
// _parent, _root and _global. A variable therefore hides a child of the same name. With nothing
// found, lookup goes on with the prototype.
Value Machine::getClipMember(ClipObject *object, const QString &name, bool *found)
{
    Property *own = object->properties().find(name, caseSensitive());
    if (own && !hiddenFromVersion(own->flags, m_swfVersion)) {
        *found = true;
        Value result;
        if (own->getter && callAccessor(object, name, own->getter, object, {}, &result))
            return result;
        return own->value;
    }
    *found = false;
    Clip *clip = object->clip();
    if (!clip)
        return {};
    if (Clip *child = clip->child(name, caseSensitive())) {
        *found = true;
        return clipObject(child);
    }
    ClipProperty property;
    if (clipPropertyByName(name, &property)) {
        *found = true;
        return clipProperty(clip, property);
    }
    if (name.startsWith(QLatin1Char('_'))) {
        // A special name without a clip behind it, such as _parent on a top clip, counts as not
        // found.
        if (Clip *special = childOrSpecial(clip, name)) {
            *found = true;
            return clipObject(special);
        }
        // Before SWF 6 this name is not special and is looked up like any other.
        if (name.compare(QLatin1String("_global"), Qt::CaseInsensitive) == 0 && m_swfVersion >= 6) {
            *found = true;
            return m_global;
        }
    }
    return {};
}

Value Machine::clipProperty(Clip *clip, ClipProperty property)
{
    switch (property) {
    case ClipProperty::Target: {
        // Slash syntax: "/" is _level0 itself, other levels keep their name.
        QString path = targetPath(clip);
        if (path == QLatin1String("_level0"))
            return QStringLiteral("/");
        // Seven characters go and the dot after them stays, so _level0.a.b becomes .a.b and then
        // /a/b, while _level2.a becomes _level2/a.
        if (path.startsWith(QLatin1String("_level0.")))
            path = path.mid(7);
        return path.replace(QLatin1Char('.'), QLatin1Char('/'));
    }
    case ClipProperty::Name:
        return clip->name();
    case ClipProperty::CurrentFrame:
        // Clips count frames from 0, scripts from 1.
        return clip->currentFrame() + 1;
    case ClipProperty::TotalFrames:
        return clip->totalFrames();
    case ClipProperty::FramesLoaded:
        return clip->framesLoaded();
    default:
        return clip->property(property);
    }
}

// Converts the value to what each property takes before handing it to the clip. Writes to the
// properties in the first group are dropped silently.
void Machine::setClipProperty(Clip *clip, ClipProperty property, const Value &value)
{
    switch (property) {
    case ClipProperty::Target:
    case ClipProperty::CurrentFrame:
    case ClipProperty::TotalFrames:
    case ClipProperty::FramesLoaded:
    case ClipProperty::DropTarget:
    case ClipProperty::Url:
    case ClipProperty::XMouse:
    case ClipProperty::YMouse:
        return;
    case ClipProperty::Name:
    case ClipProperty::Quality:
        clip->setProperty(property, toString(value));
        return;
    case ClipProperty::FocusRect:
        // Undefined and null reset the setting to no value, which differs from setting it to
        // false.
        if (value.isNullish()) {
            clip->setProperty(property, Value());
            return;
        }
        [[fallthrough]];
    case ClipProperty::Visible:
        clip->setProperty(property, value.isBoolean() ? value.boolean() : toNumber(value) != 0);
        return;
    default: {
        // Flash ignores assignments that do not make a finite number, and undefined and null whatever
        // the version makes of them: _x = "abc" leaves _x alone.
        const double number = value.isNullish() ? std::nan("") : toNumber(value);
        if (std::isfinite(number))
            clip->setProperty(property, number);
        return;
    }
    }
}

// Returns true even when the write was ignored, which keeps setMember from storing a plain member
// that would hide the real property. Once the clip is gone it returns false, and _x becomes an
// ordinary member.
bool Machine::setClipMember(ClipObject *object, const QString &name, const Value &value)
{
    ClipProperty property;
    if (!object->clip() || !clipPropertyByName(name, &property))
        return false;
    setClipProperty(object->clip(), property, value);
    return true;
}

// Tries each place an assignment can go, in order: prototype, clip property, array element or
// length, own property, inherited setter, new own property. A watcher comes in before the array
// step and may change the value. While unwinding nothing is written, so a failed script leaves no
// further effects.
void Machine::setMember(Object *object, const QString &name, const Value &value)
{
    if (!object || unwinding())
        return;
    // Reading through super starts further up, but writing goes to the instance itself.
    if (object->kind() == Object::Kind::Super)
        object = static_cast<SuperObject *>(object)->self();
    if (name == QLatin1String("__proto__")) {
        // Undefined and null cut the chain, since value.object() is null for them. Other
        // primitives are ignored, and a loop is not refused here: the hop limits deal with it.
        if (value.isObject() || value.isNullish())
            object->setPrototype(value.object());
        return;
    }
    // This comes before the watchers, so a watcher on _x of a live clip is not called.
    if (object->kind() == Object::Kind::Clip && setClipMember(static_cast<ClipObject *>(object), name, value))
        return;

    Value stored = value;
    const bool sensitive = caseSensitive();
    for (const Watcher &watcher : object->watchers()) {
        if (watcher.name.compare(name, sensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) != 0)
            continue;
        // The old value is the one stored, without asking a getter.
        const Property *own = object->properties().find(name, sensitive);
        const Value old = own ? own->value : getMember(object, name);
        const Value arguments[] = {name, old, value, watcher.userData};
        // The callback's result is what gets stored. If its nesting is refused, as when it assigns
        // the same member over and over, the value is stored as given.
        if (!callAccessor(object, name, watcher.callback, object, arguments, &stored))
            stored = value;
        if (unwinding())
            return;
        // The callback may have changed the list being walked, so the loop must not go on after
        // it.
        break;
    }

    if (object->kind() == Object::Kind::Array) {
        auto *array = static_cast<ArrayObject *>(object);
        quint32 index = 0;
        if (parseArrayIndex(name, &index)) {
            // Overwriting an existing element adds nothing and needs no check; the element limit
            // applies when the array may grow.
            if (index < array->dense().size() || checkElementCount(qsizetype(array->dense().size()) + 1))
                array->setElement(index, stored);
            return;
        }
        if (name.compare(QLatin1String("length"), sensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0) {
            // The length is read as a number and cut to 32 bits before the array is resized.
            array->setLength(avm1::toInt32(toNumber(stored)));
            return;
        }
        // "2147483648", "-5" or " 3" are plain members that still move the length.
        if (const std::optional<qint32> counted = lengthIndex(name))
            array->growFor(*counted);
    }

    if (Property *property = object->properties().find(name, sensitive)) {
        // A property hidden from this version is not there for it: the assignment makes a new one.
        if (hiddenFromVersion(property->flags, m_swfVersion)) {
            property->flags = 0;
            property->getter = property->setter = nullptr;
        }
        if (property->flags & ReadOnly)
            return;
        if (property->getter) {
            if (Object *setter = property->setter) {
                const Value arguments[] = {stored};
                // The setter may delete or remake the property, so it is looked up again
                // afterwards instead of being used through the old pointer.
                callAccessor(object, name, setter, object, arguments);
            }
            // Kept after the setter ran, for a getter skipped past the nesting limit.
            if (Property *kept = object->properties().find(name, sensitive); kept && kept->getter)
                kept->value = stored;
            return;
        }
        property->value = stored;
        return;
    }
    // An inherited addProperty setter takes the assignment instead of a new own property.
    Object *prototype = object->prototype();
    for (int hops = 0; prototype && hops < prototypeChainLimit; ++hops, prototype = prototype->prototype()) {
        Property *property = prototype->properties().find(name, sensitive);
        if (property && !hiddenFromVersion(property->flags, m_swfVersion)) {
            if (property->getter) {
                if (Object *setter = property->setter) {
                    const Value arguments[] = {stored};
                    // The setter runs on the object assigned to, while its nesting is counted on
                    // the prototype and so shared by all objects inheriting it.
                    callAccessor(prototype, name, setter, object, arguments);
                }
                // Without a setter the assignment is dropped; it does not make an own property
                // that would hide the getter.
                return;
            }
            // A plain inherited property is no obstacle: the new own one will hide it.
            break;
        }
    }
    if (checkElementCount(object->properties().size() + 1))
        object->properties().insert(name).value = stored;
}

// Returns whether something was removed. A property marked DontDelete stays and gives false.
bool Machine::deleteMember(Object *object, const QString &name)
{
    if (!object)
        return false;
    if (object->kind() == Object::Kind::Array) {
        auto *array = static_cast<ArrayObject *>(object);
        quint32 index = 0;
        if (parseArrayIndex(name, &index) && index < array->length()) {
            if (index < array->dense().size()) {
                // Deleting an element leaves undefined in its place, so the length and the later
                // elements do not move.
                array->dense()[index] = Value();
                return true;
            }
        }
    }
    Property *property = object->properties().find(name, caseSensitive());
    if (!property || (property->flags & DontDelete))
        return false;
    // A property made again under the same name starts its accessor nesting afresh.
    if (!m_accessorDepths.isEmpty())
        m_accessorDepths.remove({object, name.toLower()});
    // The stored spelling is used with an exact match, because the name asked for may differ from
    // it in case.
    return object->properties().remove(property->name, true);
}

// Goes through lookup, so inherited members count and a getter is run just to learn that it
// exists. The object must not be null.
bool Machine::hasProperty(Object *object, const QString &name)
{
    bool found = false;
    lookup(object, name, &found);
    return found;
}

// Collects names from the object up its chain, then turns the list round. With own a and b and an
// inherited p the list is a, b, p and the result p, b, a; a clip's children land between the
// inherited and the own names.
std::vector<QString> Machine::enumerableNames(Object *object)
{
    std::vector<QString> names;
    if (!object)
        return names;
    QSet<QString> seen;
    // Flash listed each object's names as they were made, the object's own before its prototypes', and
    // for..in visits that list from its end: inherited names come first, then the own ones newest first.
    Object *current = object;
    for (int hops = 0; current && hops < prototypeChainLimit; ++hops, current = current->prototype()) {
        const auto add = [&](const QString &name) {
            // A name already taken from a nearer object is not repeated, and where case is ignored
            // Foo and foo count as the same.
            const QString key = caseSensitive() ? name : name.toLower();
            if (!seen.contains(key)) {
                seen.insert(key);
                names.push_back(name);
            }
        };
        if (current->kind() == Object::Kind::Array) {
            auto *array = static_cast<ArrayObject *>(current);
            for (quint32 i = 0; i < array->dense().size(); ++i)
                add(QString::number(i));
        }
        current->properties().forEach([&](const Property &property) {
            if (!(property.flags & DontEnum))
                add(property.name);
        });
        // The walk is paid for by all properties, hidden ones too, so looping over a huge object
        // uses up the step budget.
        chargeSteps(quint64(current->properties().size()));
        if (current == object && object->kind() == Object::Kind::Clip) {
            if (const Clip *clip = static_cast<ClipObject *>(object)->clip()) {
                for (const QString &name : clip->childNames())
                    add(name);
            }
        }
    }
    std::reverse(names.begin(), names.end());
    return names;
}

// The common way to call a function value. Anything that is not a function gives undefined without
// an error, as does a call made while unwinding.
Value Machine::callValue(const Value &function, const Value &thisValue, Arguments arguments)
{
    if (unwinding())
        return {};
    Object *callee = function.object();
    if (!callee || callee->kind() != Object::Kind::Function)
        return {};
    auto *functionObject = static_cast<FunctionObject *>(callee);
    // A primitive this is boxed for the call; undefined and null become a null pointer, which
    // natives must expect.
    Object *thisObject = thisValue.isObject() ? thisValue.object() : toObject(thisValue);
    if (functionObject->script)
        return callScript(functionObject, thisObject, arguments, nullptr);
    if (!functionObject->native)
        return {};
    // Natives share the depth count with scripts, because a native calling back into a script uses
    // up the same C++ stack.
    if (m_depth >= m_recursionLimit) {
        abort(Status::StackOverflow);
        return {};
    }
    ++m_depth;
    const Value result = functionObject->native(*this, thisObject, arguments);
    --m_depth;
    // Natives that build strings (join, substr, toUpperCase...) pay for the characters they copy.
    if (result.isString())
        chargeSteps(quint64(result.string().size()) / 16);
    return result;
}

// Runs a getter, setter or watcher and returns whether it ran at all. On false nothing was called
// and result is untouched, so the caller needs a fallback. Getter, setter and watcher of one
// holder and name share a count, regardless of case.
bool Machine::callAccessor(Object *holder, const QString &name, Object *function, Object *thisObject,
                           Arguments arguments, Value *result)
{
    const std::pair<Object *, QString> key{holder, name.toLower()};
    int &depth = m_accessorDepths[key];
    if (depth >= accessorNestingLimit)
        return false;
    ++depth;
    const Value value = callValue(function, thisObject, arguments);
    // Looked up afresh because nested accessors change the table and may move the entry that depth
    // refers to, and deleteMember may have removed it. Erasing at 0 keeps the table down to
    // accessors now running.
    if (const auto found = m_accessorDepths.find(key); found != m_accessorDepths.end() && --*found == 0)
        m_accessorDepths.erase(found);
    if (result)
        *result = value;
    return true;
}

// Past the recursion limit the whole script is aborted, not just this call. superBase is the
// instance's prototype when construct calls and null for a plain call.
Value Machine::callScript(FunctionObject *function, Object *thisObject, Arguments arguments, Object *superBase)
{
    if (m_depth >= m_recursionLimit) {
        abort(Status::StackOverflow);
        return {};
    }
    ++m_depth;
    const Value result = Interpreter::callFunction(*this, function, thisObject, arguments, superBase);
    --m_depth;
    return result;
}

// Makes an instance and returns it whatever the constructor itself returns. A value that is not a
// function gives undefined.
Value Machine::construct(const Value &constructor, Arguments arguments)
{
    FunctionObject *function = asFunction(constructor.object());
    if (!function || unwinding())
        return {};
    Value prototypeValue = getMember(function, QStringLiteral("prototype"));
    Object *prototype = prototypeValue.object();
    Object *instance = nullptr;
    if (function->nativeConstructor) {
        if (m_depth >= m_recursionLimit) {
            abort(Status::StackOverflow);
            return {};
        }
        ++m_depth;
        // A native constructor gets no this and makes the object itself, since it may need another
        // kind of object than a plain one.
        instance = function->nativeConstructor(*this, nullptr, arguments).object();
        --m_depth;
        if (!instance)
            return {};
        // The function's current prototype is put in place of the one the native chose, so a
        // prototype replaced by a script takes effect.
        if (prototype)
            instance->setPrototype(prototype);
    } else {
        instance = newObject(prototype ? prototype : m_objectPrototype);
        if (!prototype)
            instance->setPrototype(m_objectPrototype);
        if (function->script)
            callScript(function, instance, arguments, prototype);
        else if (function->native)
            callValue(function, instance, arguments);
    }
    // Set after the constructor has run, so its body does not yet see these members on the
    // instance.
    instance->define(QStringLiteral("__constructor__"), function, DontEnum);
    if (m_swfVersion < 7)
        instance->define(QStringLiteral("constructor"), function, DontEnum);
    return instance;
}

// Compares prototypes, not constructors: a prototype replaced after an object was made no longer
// matches it. The walk starts above the value, and primitives give false.
bool Machine::instanceOf(const Value &value, Object *constructor)
{
    Object *object = value.object();
    if (!object || !constructor)
        return false;
    const Value prototype = getMember(constructor, QStringLiteral("prototype"));
    if (!prototype.object())
        return false;
    // Interfaces are checked breadth-first along the chain; the hop limit also guards cyclic interface lists.
    int hops = 0;
    for (Object *current = object->prototype(); current && hops < prototypeChainLimit;
         current = current->prototype(), ++hops) {
        if (current == prototype.object())
            return true;
        std::vector<Object *> pending = current->interfaces();
        // The same hop count serves the chain and the interface lists, so together they cannot
        // take more than the limit.
        while (!pending.empty() && ++hops < prototypeChainLimit) {
            Object *interface = pending.back();
            pending.pop_back();
            if (interface == constructor)
                return true;
            // An interface's own parents are listed on its prototype, so they are added to the
            // search from there.
            if (Object *interfacePrototype = getMember(interface, QStringLiteral("prototype")).object())
                for (Object *inherited : interfacePrototype->interfaces())
                    pending.push_back(inherited);
        }
    }
    return false;
}

// No conversion and no script code: values of different types differ, so 1 and a boxed 1 are not
// equal. NaN differs from itself here, while looseEquals treats two NaNs as equal.
bool Machine::strictEquals(const Value &a, const Value &b) const
{
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case Type::Undefined:
    case Type::Null:
        return true;
    case Type::Boolean:
        return a.boolean() == b.boolean();
    case Type::Number:
        return a.number() == b.number();
    case Type::String:
        return a.string() == b.string();
    case Type::Object:
        return a.object() == b.object();
    }
    return false;
}

// Converts step by step and calls itself until both types match. Objects may run their valueOf, so
// a throw can be pending afterwards.
bool Machine::looseEquals(const Value &a, const Value &b)
{
    // NaN equals NaN here, and an object meets a primitive as its own primitive, undefined included.
    if (a.isNumber() && b.isNumber() && std::isnan(a.number()) && std::isnan(b.number()))
        return true;
    // SWF 5 compares two objects by what valueOf gives: two boxed 1s are equal, two plain objects not.
    if (a.isObject() && b.isObject() && m_swfVersion <= 5 && a.object() != b.object()) {
        const auto valueOf = [this](const Value &object) {
            const Value method = getMember(object, QStringLiteral("valueOf"));
            // Without a callable valueOf the object stands for itself and is compared by identity
            // below.
            return asFunction(method.object()) ? callValue(method, object, {}) : object;
        };
        const Value x = valueOf(a);
        const Value y = valueOf(b);
        if (unwinding())
            return false;
        // With an object on one side only, the other side's object() is null, so the two differ.
        return x.isObject() || y.isObject() ? x.object() == y.object() : looseEquals(x, y);
    }
    if (a.type() == b.type())
        return strictEquals(a, b);
    if (a.isNullish() && b.isNullish())
        return true;
    if (a.isObject() != b.isObject()) {
        const Value primitive = toPrimitive(a.isObject() ? a : b);
        // A valueOf that returns an object makes the two unequal instead of converting again. An
        // object without valueOf gives undefined and therefore equals null. Each operand keeps its
        // side.
        return !primitive.isObject() && looseEquals(a.isObject() ? primitive : a, a.isObject() ? b : primitive);
    }
    // Undefined and null equal each other but not 0, false or empty text, even in versions where
    // they convert to 0.
    if (a.isNullish() || b.isNullish())
        return false;
    // Booleans become numbers first, so true equals "1": it turns into 1, and the text is then
    // read as a number.
    if (a.isBoolean())
        return looseEquals(a.boolean() ? 1 : 0, b);
    if (b.isBoolean())
        return looseEquals(a, b.boolean() ? 1 : 0);
    if (a.isNumber() && b.isString())
        return a.number() == stringToNumber(b.string(), m_swfVersion);
    if (a.isString() && b.isNumber())
        return stringToNumber(a.string(), m_swfVersion) == b.number();
    return false;
}

// A throw cannot replace an abort, but a later throw replaces an earlier one.
void Machine::throwValue(const Value &value)
{
    if (m_unwind == Unwind::Abort)
        return;
    m_unwind = Unwind::Throw;
    m_exception = value;
}

// Returns whether the script may go on. False can also mean an earlier throw or abort, so callers
// should stop without asking why; the same holds for the checks below.
bool Machine::chargeSteps(quint64 steps)
{
    m_steps += steps;
    if (m_steps > m_stepLimit)
        abort(Status::TooSlow);
    return !unwinding();
}

// A count equal to the limit is still allowed. Callers ask before growing, so nothing has been
// added when this fails.
bool Machine::checkElementCount(qsizetype count)
{
    if (count > m_elementLimit)
        abort(Status::OutOfMemory);
    return !unwinding();
}

// Takes a length in characters and charges two bytes for each, so a string of 1000000 counts as
// 2000000 bytes.
bool Machine::checkStringSize(qsizetype size)
{
    if (size > m_stringLimit)
        abort(Status::OutOfMemory);
    else
        charge(size * qsizetype(sizeof(QChar)));
    return !unwinding();
}

bool Machine::chargeMemory(qsizetype bytes)
{
    // A request larger than the whole budget is refused at once, without walking the heap.
    if (bytes > m_memoryBudget)
        abort(Status::OutOfMemory);
    else
        charge(bytes);
    return !unwinding();
}

// Returns nothing, as its callers make the object anyway; the pending abort is what ends the
// script.
void Machine::chargeObject()
{
    if (m_heap.size() >= m_objectLimit)
        abort(Status::OutOfMemory);
    else
        charge(objectBytes);
}

// Counting what is held walks the heap, so it is done only once what was made since the
// last count could have filled half the budget.
void Machine::charge(qsizetype bytes)
{
    m_bytesSinceCount += bytes;
    if (m_bytesSinceCount <= m_memoryBudget / 2)
        return;
    m_bytesSinceCount = 0;
    // What is being asked for is not on the heap yet, so it is added to the count. With a budget
    // of 64 MB the walk comes after more than 32 MB of charges; 40 MB held plus 1 MB asked passes,
    // and counting starts again from 0.
    if (heldBytes() + bytes > m_memoryBudget)
        abort(Status::OutOfMemory);
}

// Every object until it is collected, as it holds its memory until then. Strings shared between values
// are counted once, each with the room its buffer holds.
qsizetype Machine::heldBytes() const
{
    // Qt strings copied from each other share one buffer, so the buffer's address tells whether it
    // was already counted.
    QSet<const QChar *> strings;
    qsizetype bytes = 0;
    const auto count = [&](const Value &value) {
        if (value.isString() && !value.string().isEmpty() && !strings.contains(value.string().constData())) {
            strings.insert(value.string().constData());
            bytes += value.string().capacity() * qsizetype(sizeof(QChar));
        }
    };
    m_heap.forEach([&](const Object &object) {
        bytes += objectBytes + object.heldBytes();
        object.properties().forEach([&](const Property &property) {
            bytes += propertyBytes;
            count(property.value);
        });
        if (object.kind() == Object::Kind::Array) {
            for (const Value &value : static_cast<const ArrayObject &>(object).elements()) {
                bytes += qsizetype(sizeof(Value));
                count(value);
            }
        }
    });
    // Only text is added for the stack and the registers, because objects they refer to were
    // counted in the walk over the heap.
    for (const Value &value : m_stack)
        count(value);
    for (const Value &value : m_globalRegisters)
        count(value);
    return bytes;
}

// Resolves one path segment. Special names win over a child with the same name, and null means
// there is no such clip.
Clip *Machine::childOrSpecial(Clip *base, const QString &segment)
{
    const Qt::CaseSensitivity sensitivity = caseSensitive() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (segment == QLatin1String("..") || segment.compare(QLatin1String("_parent"), sensitivity) == 0)
        return base->parent();
    if (segment.compare(QLatin1String("_root"), sensitivity) == 0)
        return rootOf(base);
    if (const int level = levelNumber(segment, sensitivity); level >= 0)
        return m_host.level(level);
    if (segment == QLatin1String("this") || segment == QLatin1String("."))
        return base;
    return base->child(segment, caseSensitive());
}

// Follows a path in slash or dot syntax, or a mix of both, and returns null as soon as a segment
// leads nowhere. An empty path means base itself, which may be null.
Clip *Machine::resolveTarget(Clip *base, const QString &path)
{
    if (path.isEmpty())
        return base;
    Clip *current = base;
    qsizetype i = 0;
    if (path.startsWith(QLatin1Char('/'))) {
        // A leading slash starts at the top of the base's level and passes over clips that lock
        // their root; without a base it starts at level 0.
        current = levelOf(base ? base : m_host.level(0));
        i = 1;
    }
    while (current && i < path.size()) {
        qsizetype stop = i;
        // Tested first because a dot is also a separator. For "../a.b" the segments are "..", "a"
        // and "b", with i going from 0 to 3 to 5.
        if (path.mid(i, 2) == QLatin1String(".."))
            stop = i + 2;
        else
            while (stop < path.size() && path[stop] != QLatin1Char('/') && path[stop] != QLatin1Char('.'))
                ++stop;
        const QString segment = path.mid(i, stop - i);
        // Doubled or trailing separators give empty segments, which leave the current clip as it
        // is.
        if (!segment.isEmpty())
            current = childOrSpecial(current, segment);
        i = stop + 1;
    }
    return current;
}

QString Machine::targetPath(Clip *clip) const
{
    QStringList names;
    Clip *current = clip;
    for (int hops = 0; current && current->parent() && hops < 10000; ++hops, current = current->parent())
        names.prepend(current->name());
    // The topmost clip appears as its level and not by its name. A null clip or a negative level
    // is written as _level0.
    const int level = current ? std::max(current->level(), 0) : 0;
    names.prepend(QStringLiteral("_level%1").arg(level));
    return names.join(QLatin1Char('.'));
}

// Scripts count frames from 1 and clips from 0, hence the subtraction; bias is added on top of
// either form of number.
void Machine::gotoFrame(Clip *clip, const Value &frame, bool play, int bias)
{
    if (frame.isString()) {
        QString text = frame.string();
        // Text may name a target before the last colon: "/a:5" goes to index 4 of clip a with a
        // bias of 0. With nothing before the colon the clip stays the same.
        if (const qsizetype colon = text.lastIndexOf(QLatin1Char(':')); colon >= 0) {
            clip = resolveTarget(clip, text.left(colon));
            text = text.mid(colon + 1);
        }
        if (!clip)
            return;
        bool numeric = false;
        const int number = text.toInt(&numeric);
        // Text that reads as a whole number is a frame number, never a label. Results below 0 are
        // raised to the first frame.
        if (numeric)
            clip->gotoFrame(std::max(number - 1 + bias, 0), play);
        else
            clip->gotoLabel(text, play);
        return;
    }
    const double number = toNumber(frame);
    // Numbers below 1, NaN and infinity are ignored, unlike the text "0", which goes to the first
    // frame. The cap keeps the conversion to int in range, and fractions are cut off, so 3.7 means
    // frame 3.
    if (clip && std::isfinite(number) && number >= 1)
        clip->gotoFrame(int(std::min(number, 1e9)) - 1 + bias, play);
}

} // namespace avm1
