#pragma once

#include "avm1/decoder.h"
#include "avm1/machine.h"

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
    Interpreter(Machine &machine, const QByteArray &code, int swfVersion);
    Q_DISABLE_COPY_MOVE(Interpreter)

    Outcome execute(qsizetype begin, qsizetype end);
    bool step(const Action &action, qsizetype &next, Outcome &outcome, qsizetype blockEnd);
    Outcome runTry(const Action &action, qsizetype &next, qsizetype blockEnd);
    Outcome runWith(const Action &action, qsizetype &next, qsizetype blockEnd);
    void defineFunction(const Action &action, qsizetype &next, qsizetype blockEnd, bool version2);
    void push(const Action &action);
    QString cachedString(PayloadReader &reader);

    Value pop()
    {
        if (m_machine.m_stack.size() <= m_stackBase)
            return {};
        Value value = std::move(m_machine.m_stack.back());
        m_machine.m_stack.pop_back();
        return value;
    }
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

    Value getVariable(const QString &name);
    void setVariable(const QString &name, const Value &value);
    void defineLocal(const QString &name, const Value &value);
    bool deleteVariable(const QString &name);
    Value lookupInScopes(const QString &name, bool *found);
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
    Object *m_target = nullptr;
    Object *m_baseTarget = nullptr;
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
