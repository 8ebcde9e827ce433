#pragma once

#include "avm1/host.h"
#include "avm1/object.h"
#include "avm1/value.h"

#include <QByteArray>
#include <QHash>
#include <QRandomGenerator>

#include <map>
#include <memory>
#include <vector>

namespace avm1 {

// How a call into the machine ended. The caller words these for the user; the machine has no texts.
enum class Status : quint8 {
    Completed,
    // Truncated code, a block longer than the code, a jump outside the code: the script stopped there.
    MalformedCode,
    // The step budget of one call ran out: an endless or far too long loop.
    TooSlow,
    // Calls nested deeper than the recursion limit, or the operand stack grew past its limit.
    StackOverflow,
    // Too many live objects, a string past the string limit, an array or object past the element limit, or
    // the strings and objects held past the memory budget.
    OutOfMemory,
    // A throw nobody caught; exception() holds the value.
    UncaughtException,
};

class Machine final
{
public:
    explicit Machine(Host &host);
    ~Machine();
    Q_DISABLE_COPY_MOVE(Machine)

    // Runs a DoAction body, a DoInitAction body after its sprite id, or a button or clip action's bytes,
    // with `target` as this and as the timeline the actions address.
    Status run(const QByteArray &actions, int swfVersion, Clip *target);
    // Calls a function value (an event handler, a callback) from outside the machine.
    Status call(const Value &function, const Value &thisValue, Arguments arguments, Value *result = nullptr);
    // Calls object[name](arguments) when it is a function: onEnterFrame, onPress and the like.
    Status callMethod(Object *object, const QString &name, Arguments arguments, Value *result = nullptr);
    // Flash's operand stack and its four global registers outlive each block of actions, and a block
    // starts with the constant pool the last one declared; the host ends them after each frame.
    void endFrame();
    // Advances the interval and timeout timers by the host clock's elapsed milliseconds and runs those due.
    Status tick(double elapsedMilliseconds);

    void setStepLimit(quint64 steps) { m_stepLimit = steps; }
    // Actions run by the last outermost call.
    quint64 stepsTaken() const { return m_steps; }
    // Actions of codes the machine does not know, skipped since it was made.
    quint64 skippedActions() const { return m_skippedActions; }
    void setRecursionLimit(int depth) { m_recursionLimit = depth; }
    void setStackLimit(qsizetype values) { m_stackLimit = values; }
    void setObjectLimit(qsizetype objects) { m_objectLimit = objects; }
    void setStringLimit(qsizetype characters) { m_stringLimit = characters; }
    // The bytes the machine's strings and objects may hold in all, as the machine estimates them.
    void setMemoryBudget(qsizetype bytes) { m_memoryBudget = bytes; }
    // The most elements one array and the most properties one object may hold.
    void setElementLimit(qsizetype elements) { m_elementLimit = elements; }
    // The value of the last uncaught throw.
    const Value &exception() const { return m_exception; }
    // The version of the code running now (the last one run when idle).
    int swfVersion() const { return m_swfVersion; }
    bool caseSensitive() const { return m_swfVersion >= 7; }
    Host &host() { return m_host; }

    // The script object of a display object, made on first use.
    Object *clipObject(Clip *clip);
    // The host removed the clip: its script object stays, addressing nothing. Call it before the display
    // object is destroyed; the machine keeps a pointer to every clip it has seen until then.
    void clipRemoved(Clip *clip);
    // Frees unreachable objects; only between calls. The machine also collects by itself at the end of an
    // outside call once its heap has doubled, so a Value the host keeps across calls must point at an object
    // the machine can reach (a global, a clip's variable) or one passed to keepAlive.
    void collectGarbage();
    // Objects only C++ holds (a host's native prototypes kept outside _global, a registered class).
    void keepAlive(Object *object) { m_extraRoots.push_back(object); }
    void release(Object *object);
    qsizetype objectCount() const { return m_heap.size(); }

    // Building blocks for native functions and host objects.
    Object *global() const { return m_global; }
    Object *objectPrototype() const { return m_objectPrototype; }
    Object *functionPrototype() const { return m_functionPrototype; }
    Object *newObject(Object *prototype = nullptr, Object::Kind kind = Object::Kind::Plain);
    ArrayObject *newArray(std::vector<Value> elements = {});
    FunctionObject *newFunction(NativeFunction function, NativeFunction constructor = {});
    // An object of a class the built-ins derive from Object, counted like every other.
    template <typename T, typename... Args> T *newDerived(Args &&...args)
    {
        chargeObject();
        return m_heap.make<T>(std::forward<Args>(args)...);
    }
    // A constructor function with its prototype object linked both ways.
    FunctionObject *newClass(Object *prototype, NativeFunction function, NativeFunction constructor = {});
    // ASnative(category, index) reaches Flash's native functions by number; a category the machine
    // lacks gives null.
    void defineNativeTable(int category, NativeTable table) { m_nativeTables[category] = std::move(table); }
    FunctionObject *nativeFunction(int category, int index);
    // Defines a native method on an object, hidden from for..in as built-ins are.
    void defineMethod(Object *object, const QString &name, NativeFunction function);

    QString toString(const Value &value);
    double toNumber(const Value &value);
    bool toBoolean(const Value &value) const;
    qint32 toInt32(const Value &value) { return avm1::toInt32(toNumber(value)); }
    // Null and undefined give null; primitives get their wrapper object.
    Object *toObject(const Value &value);
    Value toPrimitive(const Value &value, bool preferString = false);
    // As toPrimitive for a number, but a clip stays itself whatever valueOf it is given.
    Value toPrimitiveNumber(const Value &value);
    QString typeOf(const Value &value) const;

    Value getMember(const Value &object, const QString &name);
    void setMember(Object *object, const QString &name, const Value &value);
    bool deleteMember(Object *object, const QString &name);
    bool hasProperty(Object *object, const QString &name);
    // The enumerable names for..in visits: inherited ones not shadowed first, then own ones newest first.
    std::vector<QString> enumerableNames(Object *object);
    Value callValue(const Value &function, const Value &thisValue, Arguments arguments);
    Value construct(const Value &constructor, Arguments arguments);
    bool instanceOf(const Value &value, Object *constructor);
    bool strictEquals(const Value &a, const Value &b) const;
    bool looseEquals(const Value &a, const Value &b);

    // A native function throws: the script's catch gets the value.
    void throwValue(const Value &value);
    // True once the call in progress must unwind (a throw or a limit).
    bool unwinding() const { return m_unwind != Unwind::None; }
    // Native loops pay for their work like script steps, so a huge array cannot hang the player.
    bool chargeSteps(quint64 steps);
    // A string longer than the limit, or one the memory budget has no room for, ends the call with OutOfMemory.
    bool checkStringSize(qsizetype size);
    // A host's object about to hold that much more (see Object::heldBytes): false, ending the call with
    // OutOfMemory, when the memory budget has no room for it.
    bool chargeMemory(qsizetype bytes);
    // An array or object growing past the element limit ends the call with OutOfMemory.
    bool checkElementCount(qsizetype count);
    double random() { return m_random.generateDouble(); }

    // The display object a target path names from `base` ("/a/b", "_root.a", "../b", "_level1").
    Clip *resolveTarget(Clip *base, const QString &path);
    QString targetPath(Clip *clip) const;
    // gotoAndPlay / gotoAndStop as ActionScript reads the frame: a 1-based number, a label, or "path:frame".
    void gotoFrame(Clip *clip, const Value &frame, bool play, int sceneBias = 0);

    // Timers (setInterval, setTimeout).
    int addTimer(const Value &function, const Value &thisValue, const QString &method, double interval,
                 std::vector<Value> arguments, bool repeat);
    bool removeTimer(int id);

private:
    friend class Interpreter;
    enum class Unwind : quint8 { None, Throw, Abort };
    struct Timer
    {
        Value function;
        Value thisValue;
        QString method;
        std::vector<Value> arguments;
        double interval = 0;
        double due = 0;
        bool repeat = false;
    };

    void begin(int swfVersion);
    // The result of the call stays alive through the collection that may follow it.
    Status finish(const Value &result = {});
    void collect(const Value &alsoKeep);
    void abort(Status status);
    void installBuiltins();
    // New objects and strings count against the memory budget.
    void chargeObject();
    void charge(qsizetype bytes);
    qsizetype heldBytes() const;
    Value getClipMember(ClipObject *clip, const QString &name, bool *found);
    bool setClipMember(ClipObject *clip, const QString &name, const Value &value);
    Value lookup(Object *object, const QString &name, bool *found);
    Value callScript(FunctionObject *function, Object *thisObject, Arguments arguments, Object *superBase);
    // Getters, setters and watchers of one property of `holder`: false, with nothing called, once they
    // nest past Flash's limit for that property.
    bool callAccessor(Object *holder, const QString &name, Object *function, Object *thisObject, Arguments arguments,
                      Value *result = nullptr);
    Value clipProperty(Clip *clip, ClipProperty property);
    void setClipProperty(Clip *clip, ClipProperty property, const Value &value);
    Clip *childOrSpecial(Clip *base, const QString &segment);

    Host &m_host;
    Heap m_heap;
    Object *m_global = nullptr;
    Object *m_objectPrototype = nullptr;
    Object *m_functionPrototype = nullptr;
    Object *m_arrayPrototype = nullptr;
    Object *m_stringPrototype = nullptr;
    Object *m_numberPrototype = nullptr;
    Object *m_booleanPrototype = nullptr;
    Object *m_datePrototype = nullptr;
    QHash<Clip *, ClipObject *> m_clips;
    std::vector<Object *> m_extraRoots;
    std::vector<Value> m_stack;
    Value m_globalRegisters[4];
    std::shared_ptr<const std::vector<QString>> m_constantPool; // the last one a block declared
    Object *m_namedThis = nullptr;                              // `this` of the code running now
    std::map<int, Timer> m_timers;
    std::map<int, NativeTable> m_nativeTables;
    int m_nextTimer = 1;
    double m_clock = 0;
    QRandomGenerator m_random{20090101};

    Unwind m_unwind = Unwind::None;
    Status m_abortStatus = Status::Completed;
    Value m_exception;
    int m_swfVersion = 6;
    int m_depth = 0;
    // Accessor calls in progress by holder and case-folded property name.
    QHash<std::pair<Object *, QString>, int> m_accessorDepths;
    int m_entries = 0;
    quint64 m_steps = 0;
    quint64 m_skippedActions = 0;
    quint64 m_stepLimit = 100'000'000;
    int m_recursionLimit = 256;
    qsizetype m_stackLimit = 1 << 20;
    qsizetype m_objectLimit = 4'000'000;
    qsizetype m_stringLimit = 1 << 26;
    qsizetype m_elementLimit = 1 << 22;
    qsizetype m_memoryBudget = qsizetype(64) << 20;
    qsizetype m_bytesSinceCount = 0; // made since the held bytes were last counted
    qsizetype m_liveAfterCollection = 0;
};

} // namespace avm1
