#pragma once

#include "avm1/actions.h"
#include "avm1/decoder.h"
#include "avm1/machine.h"

#include <array>
#include <unordered_map>

namespace avm1 {

// Runs action bytes for the machine: one Interpreter per frame of execution (a script or a call).
class Interpreter final
{
public:
    static void runTopLevel(Machine &machine, const QByteArray &code, int swfVersion, Object *target);
    static Value callFunction(Machine &machine, FunctionObject *function, Object *thisObject, Arguments arguments,
                              Object *superBase);

    // How a block of actions ended.
    struct Outcome
    {
        enum class Kind : quint8 { Normal, Return, JumpOut, Unwind };
        Kind kind = Kind::Normal;
        qsizetype jumpTarget = 0;
        Value value;
    };

private:
    friend bool isKnownAction(quint8 code);

    Interpreter(Machine &machine, const QByteArray &code, int swfVersion);
    Q_DISABLE_COPY_MOVE(Interpreter)

    // The action being run: its record and payload, where the run goes after it, and how the block ends
    // when the action ends it.
    struct Step
    {
        const Action &action;
        PayloadReader payload;
        qsizetype next;
        qsizetype blockEnd;
        Outcome &outcome;
        bool endsBlock = false;

        void endBlock(Outcome how)
        {
            outcome = std::move(how);
            endsBlock = true;
        }
    };
    static Outcome unwound() { return {Outcome::Kind::Unwind, 0, {}}; }
    using Handler = void (Interpreter::*)(Step &);
    // What runs each of the 256 codes; actiontable.cpp fills it.
    static const std::array<Handler, 256> s_handlers;

    Outcome execute(qsizetype begin, qsizetype end);

    // The actions, one function each or one for a family that shares its code.
    void skipUnknown(Step &step);
    // actions_arithmetic.cpp
    void doAdd(Step &step);
    void doSubtract(Step &step);
    void doMultiply(Step &step);
    void doDivide(Step &step);
    void doModulo(Step &step);
    void doAdd2(Step &step);
    void doIncrement(Step &step);
    void doDecrement(Step &step);
    void doToInteger(Step &step);
    void doToNumber(Step &step);
    void doBitAnd(Step &step);
    void doBitOr(Step &step);
    void doBitXor(Step &step);
    void doBitLShift(Step &step);
    void doBitRShift(Step &step);
    void doBitURShift(Step &step);
    void doRandomNumber(Step &step);
    // actions_comparison.cpp
    void doEquals(Step &step);
    void doLess(Step &step);
    void doAnd(Step &step);
    void doOr(Step &step);
    void doNot(Step &step);
    void doStringEquals(Step &step);
    void doStringLess(Step &step);
    void doStringGreater(Step &step);
    void doLess2(Step &step);
    void doGreater(Step &step);
    void doEquals2(Step &step);
    void doStrictEquals(Step &step);
    // actions_strings.cpp
    void doStringLength(Step &step);
    void doStringExtract(Step &step);
    void doStringAdd(Step &step);
    void doCharToAscii(Step &step);
    void doAsciiToChar(Step &step);
    void doToString(Step &step);
    // actions_members.cpp
    void doGetVariable(Step &step);
    void doSetVariable(Step &step);
    void doDefineLocal(Step &step);
    void doDefineLocal2(Step &step);
    void doDelete(Step &step);
    void doDelete2(Step &step);
    void doGetMember(Step &step);
    void doSetMember(Step &step);
    void doInitArray(Step &step);
    void doInitObject(Step &step);
    void doNewObject(Step &step);
    void doCallFunction(Step &step);
    void doCallMethod(Step &step);
    void doEnumerate(Step &step);
    void doEnumerate2(Step &step);
    void doTypeOf(Step &step);
    void doInstanceOf(Step &step);
    void doCastOp(Step &step);
    void doImplementsOp(Step &step);
    void doExtends(Step &step);
    // actions_control.cpp
    void doEnd(Step &step);
    void doReturn(Step &step);
    void doJump(Step &step);
    void doIf(Step &step);
    void doTry(Step &step);
    void doWith(Step &step);
    void doDefineFunction(Step &step);
    void doThrow(Step &step);
    void doConstantPool(Step &step);
    void doPush(Step &step);
    void doPop(Step &step);
    void doPushDuplicate(Step &step);
    void doStackSwap(Step &step);
    void doStoreRegister(Step &step);
    // actions_clip.cpp
    void doNextFrame(Step &step);
    void doPrevFrame(Step &step);
    void doPlay(Step &step);
    void doStop(Step &step);
    void doToggleQuality(Step &step);
    void doStopSounds(Step &step);
    void doSetTarget(Step &step);
    void doSetTarget2(Step &step);
    void doGetProperty(Step &step);
    void doSetProperty(Step &step);
    void doCloneSprite(Step &step);
    void doRemoveSprite(Step &step);
    void doTrace(Step &step);
    void doStartDrag(Step &step);
    void doEndDrag(Step &step);
    void doGetTime(Step &step);
    void doTargetPath(Step &step);
    void doGotoFrame(Step &step);
    void doGotoFrame2(Step &step);
    void doGotoLabel(Step &step);
    void doGetUrl(Step &step);
    void doGetUrl2(Step &step);
    void doWaitForFrame(Step &step);
    void doCall(Step &step);

    // Pops b, then a, converting each with the machine's `convert` as it comes off, and pushes operation(a, b).
    template <typename Convert, typename Operation> void binary(Convert convert, Operation operation)
    {
        const auto b = (m_machine.*convert)(pop());
        const auto a = (m_machine.*convert)(pop());
        pushValue(operation(a, b));
    }
    // Flash's number addition and less-than converted their left operand first.
    template <typename Operation> void numbersLeftFirst(Operation operation)
    {
        const Value b = pop();
        const double a = m_machine.toNumber(pop());
        pushValue(operation(a, m_machine.toNumber(b)));
    }
    // The same on the values as they are.
    template <typename Operation> void binary(Operation operation)
    {
        const Value b = pop();
        const Value a = pop();
        pushValue(operation(a, b));
    }
    // Joining copies both strings: long ones cost steps, so a loop of big joins cannot run for minutes.
    void pushJoined(QString text);
    // for..in pushes null and then the names, which the loop pops until it meets the null.
    void pushEnumeration(const Value &value);
    // Runs a timeline operation on the target clip when the target is one.
    void onTargetClip(void (Clip::*operation)());
    // Try and with blocks run nested.
    void runBlock(Step &step, Outcome (Interpreter::*block)(Step &));
    Outcome runTry(Step &step);
    Outcome runWith(Step &step);
    QString cachedString(PayloadReader &reader);

    // Popping at or below m_stackBase yields a default Value and leaves the stack alone, so a body
    // that pops too much cannot consume its caller's operands. With a base of 3 and 3 values on
    // the stack, nothing is removed.
    Value pop()
    {
        if (m_machine.m_stack.size() <= m_stackBase)
            return {};
        Value value = std::move(m_machine.m_stack.back());
        m_machine.m_stack.pop_back();
        return value;
    }
    // At the limit the value is dropped and the machine is set to abort. The function returns
    // normally, so a caller learns of the failure from the machine's unwind state.
    void pushValue(Value value)
    {
        if (qsizetype(m_machine.m_stack.size()) >= m_machine.m_stackLimit) {
            m_machine.abort(Status::StackOverflow);
            return;
        }
        m_machine.m_stack.push_back(std::move(value));
    }
    // SWF 4 pushes comparisons as 1 and 0.
    Value booleanResult(bool value) const { return m_version >= 5 ? Value(value) : Value(value ? 1 : 0); }
    Value *registerSlot(quint32 index);
    void popArguments(std::vector<Value> &arguments);

    Value getVariable(const QString &name, const Scope **holder = nullptr);
    Value callSuperConstructor(SuperObject *super, Arguments arguments);
    // "a/b:c", "_root.x": a name the variable actions resolve through clips.
    bool isPath(const QString &name) const;
    void setVariable(const QString &name, const Value &value);
    void defineLocal(const QString &name, const Value &value);
    bool deleteVariable(const QString &name);
    // `holder`, when given, is set to the scope the name was found in.
    Value lookupInScopes(const QString &name, bool *found, const Scope **holder = nullptr);
    // What a call by name runs on: a function found in a function's locals or in a with object is
    // called on that object, any other on the timeline.
    Value callTarget(const Scope *holder) const;
    // The object a path ("a.b", "/a/b", "../a", "_root.b") names, starting at the current target.
    Value resolvePath(const QString &path);
    Clip *targetClip() const;
    Clip *resolveClip(const Value &value);
    void setTarget(Clip *clip, bool reset);
    Value rootObject();

    Machine &m_machine;
    QByteArray m_code;
    int m_version = 0;
    std::shared_ptr<Scope> m_scope;
    std::shared_ptr<Scope> m_scopeBeforeTarget;
    std::shared_ptr<const std::vector<QString>> m_pool;
    std::vector<Value> m_localRegisters;
    bool m_hasLocalRegisters = false;
    Object *m_this = nullptr;
    Object *m_namedThis = nullptr; // what the name `this` gives
    Object *m_target = nullptr;
    Object *m_baseTarget = nullptr;
    // Stack size that pop() treats as empty for this frame.
    size_t m_stackBase = 0;
    std::unordered_map<qsizetype, QString> m_literals;

    // A call's arguments and super objects are made when the body first names them: most bodies never do.
    void materializeLocal(const QString &name);
    Object *argumentsObject();
    Object *superObject();
    Object *m_activation = nullptr;
    FunctionObject *m_callee = nullptr;
    std::vector<Value> m_argumentValues;
    Object *m_superHome = nullptr;
    bool m_lazyArguments = false;
    bool m_lazySuper = false;
};

} // namespace avm1
