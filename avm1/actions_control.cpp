// Control flow and the stack: ending a block, jumps, try and with blocks, function definitions, throw,
// the constant pool, pushes and registers.

#include "avm1/interpreter.h"

#include <algorithm>

namespace avm1 {

void Interpreter::doEnd(Step &step) { step.endBlock({}); }

void Interpreter::doReturn(Step &step) { step.endBlock({Outcome::Kind::Return, 0, pop()}); }

// The offset is signed and counts from the following action: with that at 100, -20 continues at
// 80, which is how loops go back.
void Interpreter::doJump(Step &step) { step.next = step.action.next + step.payload.s16(); }

void Interpreter::doIf(Step &step)
{
    const qint16 offset = step.payload.s16();
    // When the condition is false step.next is left alone and the code runs on.
    if (m_machine.toBoolean(pop()))
        step.next = step.action.next + offset;
}

void Interpreter::doTry(Step &step) { runBlock(step, &Interpreter::runTry); }

void Interpreter::doWith(Step &step) { runBlock(step, &Interpreter::runWith); }

// Runs the body of a try or with as a nested call, then turns its outcome into a move of the outer
// step: a jump sets step.next, a return or unwind ends the outer block as well, and a normal end
// keeps the step.next that the block method set.
void Interpreter::runBlock(Step &step, Outcome (Interpreter::*block)(Step &))
{
    Machine &m = m_machine;
    // Nested blocks nest C++ calls too, so they count against the recursion limit like calls do.
    if (m.m_depth >= m.m_recursionLimit) {
        m.abort(Status::StackOverflow);
        return;
    }
    ++m.m_depth;
    const Outcome inner = (this->*block)(step);
    // Script throws and returns come back as an Outcome, so the depth is lowered again for them
    // too.
    --m.m_depth;
    if (inner.kind == Outcome::Kind::JumpOut)
        step.next = inner.jumpTarget;
    else if (inner.kind != Outcome::Kind::Normal)
        step.endBlock(inner);
}

// Runs the up to three parts of the statement, which lie one after another behind the action. Each
// part reports an Outcome; the one from try is replaced by that of catch if it runs, and either
// gives way to a finally that does not end normally.
Interpreter::Outcome Interpreter::runTry(Step &step)
{
    Machine &m = m_machine;
    PayloadReader &payload = step.payload;
    const quint8 flags = payload.u8();
    const qsizetype trySize = payload.u16();
    const qsizetype catchSize = payload.u16();
    const qsizetype finallySize = payload.u16();
    const bool catchInRegister = flags & 4;
    const quint8 catchRegister = catchInRegister ? payload.u8() : 0;
    // The payload holds either a register number or a name in this place, so exactly one of them
    // may be read.
    const QString catchName = catchInRegister ? QString() : payload.string();
    const qsizetype tryStart = step.action.next;
    const qsizetype catchStart = tryStart + trySize;
    const qsizetype finallyStart = catchStart + catchSize;
    const qsizetype after = finallyStart + finallySize;
    // Sizes are not negative, so checking the last sum covers all parts. With the body at 100 and
    // sizes 30, 20 and 10, catch starts at 130, finally at 150, and the statement ends at 160.
    if (payload.failed() || after > step.blockEnd) {
        m.abort(Status::MalformedCode);
        return unwound();
    }
    // Set before anything runs, so a normal end continues behind the whole statement; runBlock
    // overwrites it for a jump out.
    step.next = after;

    // Unwind covers both throws and aborts, and only m_unwind tells them apart. The answer
    // therefore changes once that field is reset.
    const auto isThrow = [&](const Outcome &o) {
        return o.kind == Outcome::Kind::Unwind && m.m_unwind == Machine::Unwind::Throw;
    };
    // Compilers end a try or catch body with a jump to what follows it in the same statement:
    // that is the block ending, not a jump out past the finally body.
    const auto runPart = [&](qsizetype start, qsizetype end) {
        const Outcome o = execute(start, end);
        // With parts at 100, 130 and 150 and the end at 160, a try body jumping to 150 or 160 has
        // ended normally and finally still follows. A jump to 90 or 170 stays a jump out.
        const bool intoStatement = o.kind == Outcome::Kind::JumpOut && o.jumpTarget >= end && o.jumpTarget <= after;
        return intoStatement ? Outcome{} : o;
    };
    Outcome outcome = runPart(tryStart, catchStart);
    if (isThrow(outcome) && (flags & 1)) {
        // The exception is copied and the unwinding cleared before the catch body starts; with the
        // state still set, doPush would push nothing.
        const Value exception = m.m_exception;
        m.m_unwind = Machine::Unwind::None;
        m.m_exception = Value();
        if (catchInRegister) {
            // If there is no such register the exception is dropped, but the catch body still
            // runs.
            if (Value *slot = registerSlot(catchRegister))
                *slot = exception;
        } else
            defineLocal(catchName, exception);
        // A throw from the catch body is not caught here again; it becomes the outcome that
        // finally sees.
        outcome = runPart(catchStart, finallyStart);
    }
    // Finally also runs after a return or a jump out, but not after an abort.
    if ((flags & 2) && !(outcome.kind == Outcome::Kind::Unwind && m.m_unwind == Machine::Unwind::Abort)) {
        // A throw still under way is suspended so that finally can run as ordinary code. The
        // exception is kept aside because a try inside finally may overwrite m_exception.
        const bool pendingThrow = isThrow(outcome);
        const Value pendingException = m.m_exception;
        if (pendingThrow)
            m.m_unwind = Machine::Unwind::None;
        const Outcome finallyOutcome = execute(finallyStart, after);
        // A return, jump or throw in finally wins over whatever try or catch had ended with,
        // including a suspended throw.
        if (finallyOutcome.kind != Outcome::Kind::Normal)
            return finallyOutcome;
        if (pendingThrow) {
            m.m_unwind = Machine::Unwind::Throw;
            m.m_exception = pendingException;
        }
    }
    return outcome;
}

// Runs the body with the object as the innermost scope, then puts the old scope back whatever the
// outcome.
Interpreter::Outcome Interpreter::runWith(Step &step)
{
    Machine &m = m_machine;
    const qsizetype size = step.payload.u16();
    const qsizetype end = step.action.next + size;
    if (step.payload.failed() || end > step.blockEnd) {
        m.abort(Status::MalformedCode);
        return unwound();
    }
    step.next = end;
    Object *object = m.toObject(pop());
    // A value that gives no object is replaced by an empty one, so the body runs all the same.
    if (!object)
        object = m.newObject();
    const std::shared_ptr<Scope> saved = m_scope;
    // The new scope links to the old one as its parent. Both are shared pointers, so a function
    // defined in the body keeps this scope alive after it is left.
    m_scope = std::make_shared<Scope>(Scope{Scope::Kind::With, object, saved});
    const Outcome outcome = execute(step.action.next, end);
    m_scope = saved;
    return outcome;
}

// DefineFunction2 adds registers and preload flags to what DefineFunction reads.
void Interpreter::doDefineFunction(Step &step)
{
    Machine &m = m_machine;
    const bool version2 = step.action.code == quint8(ActionCode::DefineFunction2);
    PayloadReader &payload = step.payload;
    auto script = std::make_shared<ScriptFunction>();
    script->name = payload.string();
    const quint16 parameterCount = payload.u16();
    if (version2) {
        script->isFunction2 = true;
        script->registerCount = payload.u8();
        script->flags = payload.u16();
    }
    // Checking for failure in the loop keeps a short payload from being read up to 65535 times.
    for (quint16 i = 0; i < parameterCount && !payload.failed(); ++i) {
        Parameter parameter;
        if (version2)
            parameter.reg = payload.u8();
        parameter.name = payload.string();
        script->parameters.push_back(std::move(parameter));
    }
    const qsizetype codeSize = payload.u16();
    // The body follows the action in the same code, so it has to fit in the current block before
    // its range is recorded.
    if (payload.failed() || step.action.next + codeSize > step.blockEnd) {
        m.abort(Status::MalformedCode);
        return;
    }
    script->code = m_code;
    script->begin = step.action.next;
    script->end = step.action.next + codeSize;
    // Flash ran function bodies by SWF 5's rules at least, even in a SWF 4 movie.
    script->swfVersion = std::max(m_version, 5);
    // The function keeps the pool in force at its definition. doConstantPool builds a new pool
    // instead of changing this one, so the function's indexes stay valid.
    script->constantPool = m_pool;
    // Defining does not run the body; execution goes on behind it.
    step.next = script->end;

    // Copied because script is moved into the function below and the name is needed after that.
    const QString name = script->name;
    FunctionObject *function = m.newFunction({});
    function->script = std::move(script);
    function->scope = m_scope;
    function->definingClip = m_target;
    Object *prototype = m.newObject();
    prototype->define(QStringLiteral("constructor"), function, DontEnum);
    function->define(QStringLiteral("prototype"), prototype, DontEnum | DontDelete);
    // An unnamed function is left on the stack as a value; a named one becomes a local variable
    // and pushes nothing.
    if (name.isEmpty())
        pushValue(function);
    else
        defineLocal(name, function);
}

void Interpreter::doThrow(Step &) { m_machine.throwValue(pop()); }

void Interpreter::doConstantPool(Step &step)
{
    auto pool = std::make_shared<std::vector<QString>>();
    const quint16 count = step.payload.u16();
    pool->reserve(count);
    for (quint16 i = 0; i < count && !step.payload.failed(); ++i)
        pool->push_back(step.payload.string());
    m_pool = std::move(pool);
    m_machine.m_constantPool = m_pool;
}

QString Interpreter::cachedString(PayloadReader &reader)
{
    // Loops push the same literals again and again; decoding them once saves an allocation per push.
    const qsizetype offset = reader.position();
    const auto found = m_literals.find(offset);
    if (found != m_literals.end()) {
        // The reader still has to pass the string on a hit, or the next value would be read from
        // the middle of it.
        reader.skipString();
        return found->second;
    }
    QString text = reader.string();
    // Once 4096 literals are kept, new ones are decoded each time but still returned correctly.
    if (m_literals.size() < 4096)
        m_literals.emplace(offset, text);
    return text;
}

void Interpreter::doPush(Step &step)
{
    PayloadReader &reader = step.payload;
    // One action can carry many values, each with its own type byte, so this reads until the
    // payload is used up.
    while (!reader.atEnd() && !m_machine.unwinding()) {
        const auto type = PushType(reader.u8());
        switch (type) {
        case PushType::String:
            pushValue(cachedString(reader));
            break;
        case PushType::Float:
            pushValue(double(reader.f32()));
            break;
        case PushType::Null:
            pushValue(Value::null());
            break;
        case PushType::Undefined:
            pushValue(Value());
            break;
        case PushType::Register: {
            const Value *slot = registerSlot(reader.u8());
            pushValue(slot ? *slot : Value());
            break;
        }
        case PushType::Boolean:
            pushValue(reader.u8() != 0);
            break;
        case PushType::Double:
            pushValue(reader.f64());
            break;
        case PushType::Integer:
            // The bits are read unsigned and taken as signed: 0xFFFFFFFF becomes -1.
            pushValue(double(qint32(reader.u32())));
            break;
        case PushType::Constant8:
        case PushType::Constant16: {
            const quint32 index = type == PushType::Constant8 ? reader.u8() : reader.u16();
            // An index beyond the pool, or no pool, pushes undefined.
            pushValue(m_pool && index < m_pool->size() ? Value((*m_pool)[index]) : Value());
            break;
        }
        default:
            // The length of an unknown type is unknown too, so the values behind it cannot be
            // found.
            m_machine.abort(Status::MalformedCode);
            return;
        }
        if (reader.failed())
            m_machine.abort(Status::MalformedCode);
    }
}

void Interpreter::doPop(Step &) { pop(); }

void Interpreter::doPushDuplicate(Step &)
{
    // m_stackBase marks where this interpreter's part of the shared stack begins; with nothing
    // above it, undefined is pushed instead of a copy of a value below.
    pushValue(m_machine.m_stack.size() > m_stackBase ? m_machine.m_stack.back() : Value());
}

void Interpreter::doStackSwap(Step &)
{
    const Value b = pop();
    const Value a = pop();
    pushValue(b);
    pushValue(a);
}

void Interpreter::doStoreRegister(Step &step)
{
    // Copies the top value and leaves it on the stack. The register byte is read even if no such
    // register exists.
    if (Value *slot = registerSlot(step.payload.u8()))
        *slot = m_machine.m_stack.size() > m_stackBase ? m_machine.m_stack.back() : Value();
}

} // namespace avm1
