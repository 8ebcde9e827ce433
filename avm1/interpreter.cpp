/*
 * Runs AVM1 action bytes, either as a top-level block on a target or as the body of a script
 * function. Each run gets its own Interpreter with its own scope chain, target and local
 * registers, while the value stack, the four global registers, the step counter and the abort
 * state live in the Machine and are shared by nested runs. Both entry points set up those fields
 * first and then call execute(), which decodes one record at a time and dispatches it through
 * s_handlers. The remaining methods serve the handlers: they resolve names through the scope
 * chain, slash and dot paths through clips, and switch the current target.
 */
#include "avm1/interpreter.h"

#include <utility>

namespace avm1 {

// Taking the current stack size as the base means pop() gives undefined instead of reaching values
// that were there before this run.
Interpreter::Interpreter(Machine &machine, const QByteArray &code, int swfVersion)
    : m_machine(machine), m_code(code), m_version(swfVersion), m_stackBase(machine.m_stack.size())
{
}

void Interpreter::runTopLevel(Machine &machine, const QByteArray &code, int swfVersion, Object *target)
{
    Interpreter interpreter(machine, code, swfVersion);
    // A block takes what the blocks before it left on the stack.
    interpreter.m_stackBase = 0;
    interpreter.m_pool = machine.m_constantPool;
    interpreter.m_this = target;
    interpreter.m_target = target;
    interpreter.m_baseTarget = target;
    interpreter.m_namedThis = target;
    // The chain is searched from the inside out, so a target's own variables hide globals of the
    // same name. Without a target only the globals remain.
    interpreter.m_scope = std::make_shared<Scope>(Scope{Scope::Kind::Global, machine.global(), nullptr});
    if (target)
        interpreter.m_scope = std::make_shared<Scope>(Scope{Scope::Kind::Target, target, interpreter.m_scope});
    // The machine holds the `this` name of the run in progress, which a called function may
    // inherit. It is put back afterwards because this run may sit inside another one.
    Object *const outerThis = std::exchange(machine.m_namedThis, target);
    interpreter.execute(0, code.size());
    machine.m_namedThis = outerThis;
}

Value Interpreter::callFunction(Machine &machine, FunctionObject *function, Object *thisObject, Arguments arguments,
                                Object *superBase)
{
    const ScriptFunction &script = *function->script;
    Interpreter interpreter(machine, script.code, script.swfVersion);
    // The machine's version follows the function being run, not its caller, and is restored once
    // the body ends. A return added between the two would leave the caller running under the wrong
    // version.
    const int callerVersion = machine.m_swfVersion;
    machine.m_swfVersion = script.swfVersion;
    interpreter.m_pool = script.constantPool;
    interpreter.m_this = thisObject;
    // A function that preloads or suppresses `this` leaves the name to mean its caller's.
    const bool inheritsThis = script.isFunction2 && (script.flags & (PreloadThis | SuppressThis));
    interpreter.m_namedThis = inheritsThis ? machine.m_namedThis : thisObject;
    interpreter.m_target = function->definingClip ? function->definingClip : thisObject;
    // SWF 5 had no closures: a function saw its locals, the clip it was called on, and the globals.
    std::shared_ptr<Scope> outer = function->scope;
    // Before version 6 the scope saved with the function is dropped for a new chain of target over
    // globals, and a clip it is called on takes precedence over the clip that defined it.
    if (script.swfVersion < 6) {
        if (thisObject && thisObject->kind() == Object::Kind::Clip)
            interpreter.m_target = thisObject;
        outer = std::make_shared<Scope>(Scope{Scope::Kind::Global, machine.global(), nullptr});
        if (interpreter.m_target)
            outer = std::make_shared<Scope>(Scope{Scope::Kind::Target, interpreter.m_target, outer});
    }
    interpreter.m_baseTarget = interpreter.m_target;

    Object *activation = machine.m_heap.make<Object>(nullptr);
    interpreter.m_scope = std::make_shared<Scope>(Scope{Scope::Kind::Local, activation, std::move(outer)});
    interpreter.m_activation = activation;
    interpreter.m_callee = function;
    interpreter.m_argumentValues.assign(arguments.begin(), arguments.end());
    // With no explicit base, `super` starts from the prototype of the object the call is made on.
    interpreter.m_superHome = superBase ? superBase : (thisObject ? thisObject->prototype() : nullptr);

    const auto parameter = [&](size_t i) { return i < arguments.size() ? arguments[i] : Value(); };
    if (script.isFunction2) {
        // A function of no registers of its own shares the four global ones.
        interpreter.m_hasLocalRegisters = script.registerCount > 0;
        // With a count of 0 the vector stays empty, so the preloads below store nothing and
        // registerSlot() falls through to the global registers.
        interpreter.m_localRegisters.resize(script.registerCount);
        // Preloads fill registers from 1 upwards without gaps, in the fixed order of the calls
        // below. With only PreloadThis and PreloadRoot set, `this` goes to register 1 and the root
        // to register 2. Reordering the calls would shift values into registers the body does not
        // expect.
        size_t slot = 1;
        // The value comes as a callable so that the arguments array and the super object are built
        // only when their flag is set.
        const auto preload = [&](quint16 flag, const auto &value) {
            if ((script.flags & flag) && slot < interpreter.m_localRegisters.size())
                interpreter.m_localRegisters[slot++] = value();
        };
        // A flag pair of preload and suppress still uses up a register, which holds undefined, so
        // the ones after it keep their numbers.
        preload(PreloadThis, [&] { return script.flags & SuppressThis ? Value() : Value(thisObject); });
        preload(PreloadArguments, [&] { return Value(interpreter.argumentsObject()); });
        // Suppressing super wins over preloading it: the register stays undefined.
        preload(PreloadSuper,
                [&] { return script.flags & SuppressSuper ? Value() : Value(interpreter.superObject()); });
        preload(PreloadRoot, [&] { return interpreter.rootObject(); });
        preload(PreloadParent, [&] {
            Clip *clip = interpreter.targetClip();
            return Value(clip && clip->parent() ? machine.clipObject(clip->parent()) : nullptr);
        });
        preload(PreloadGlobal, [&] { return Value(machine.global()); });
        // The name is left for materializeLocal() to fill in only when the function neither has it
        // in a register nor suppresses it.
        interpreter.m_lazyArguments = !(script.flags & (PreloadArguments | SuppressArguments));
        interpreter.m_lazySuper = !(script.flags & (PreloadSuper | SuppressSuper));
        for (size_t i = 0; i < script.parameters.size(); ++i) {
            const Parameter &p = script.parameters[i];
            // Register 0 means the parameter is passed by name. A register number beyond the
            // function's count is also treated that way, so the value is still reachable.
            // Parameters are stored after the preloads and overwrite one that shares their
            // register. Parameters without an argument become undefined.
            if (p.reg != 0 && p.reg < interpreter.m_localRegisters.size())
                interpreter.m_localRegisters[p.reg] = parameter(i);
            else
                activation->define(p.name, parameter(i));
        }
    } else {
        interpreter.m_lazyArguments = true;
        interpreter.m_lazySuper = true;
        for (size_t i = 0; i < script.parameters.size(); ++i)
            activation->define(script.parameters[i].name, parameter(i));
    }

    // What the body leaves on the stack stays there for its caller.
    Object *const callerThis = std::exchange(machine.m_namedThis, interpreter.m_namedThis);
    const Outcome outcome = interpreter.execute(script.begin, script.end);
    machine.m_namedThis = callerThis;
    machine.m_swfVersion = callerVersion;
    // A body that runs off its end, jumps out of its range or unwinds gives undefined.
    return outcome.kind == Outcome::Kind::Return ? outcome.value : Value();
}

// Runs the records in [begin, end) until an action ends the block, the code runs out, a jump
// leaves the range or the machine unwinds. The outcome tells the caller which of these happened,
// so nested blocks can pass it outwards.
Interpreter::Outcome Interpreter::execute(qsizetype begin, qsizetype end)
{
    const ActionDecoder decoder(m_code, begin, end);
    qsizetype pc = begin;
    Outcome outcome;
    Action action;
    for (;;) {
        // The counter belongs to the machine, so steps in called functions and nested blocks count
        // against the same limit.
        if (++m_machine.m_steps > m_machine.m_stepLimit) {
            m_machine.abort(Status::TooSlow);
            return unwound();
        }
        const ActionDecoder::Result result = decoder.decode(pc, action);
        if (result == ActionDecoder::Result::End)
            return {};
        if (result == ActionDecoder::Result::Truncated) {
            m_machine.abort(Status::MalformedCode);
            return unwound();
        }
        // The payload reader stops at the end of this record, so a handler cannot read into the
        // next one. The handler may change step.next, which starts out as the following record.
        Step step{action, PayloadReader(m_code, action.payload, action.next, m_version), action.next, end, outcome};
        (this->*s_handlers[action.code])(step);
        // An action that ends the block has already set the outcome, so this test comes before the
        // payload and unwinding checks, which would replace it.
        if (step.endsBlock)
            return outcome;
        if (step.payload.failed())
            m_machine.abort(Status::MalformedCode);
        if (m_machine.unwinding())
            return unwound();
        const qsizetype next = step.next;
        // A target equal to `end` stays in the block and finishes it normally on the next decode.
        // For a block of [20, 40), a jump to 40 ends it, while a jump to 50 returns JumpOut with
        // 50 for the enclosing run to act on. Only targets outside the whole code buffer count as
        // malformed.
        if (next < begin || next > end) {
            if (next < 0 || next > m_code.size()) {
                m_machine.abort(Status::MalformedCode);
                return unwound();
            }
            return Outcome{Outcome::Kind::JumpOut, next, {}};
        }
        pc = next;
    }
}

// Null for an index out of range, so callers must test the result before using it. Top-level code
// and functions without registers of their own see the four global ones.
Value *Interpreter::registerSlot(quint32 index)
{
    if (m_hasLocalRegisters)
        return index < m_localRegisters.size() ? &m_localRegisters[index] : nullptr;
    return index < 4 ? &m_machine.m_globalRegisters[index] : nullptr;
}

// Takes the count from the top of the stack and then that many values, the topmost becoming
// argument 0. The count is cut to what this run has on the stack: a count of 3 over two values
// gives two arguments. Negative and NaN counts give none.
void Interpreter::popArguments(std::vector<Value> &arguments)
{
    const double count = m_machine.toNumber(pop());
    const size_t available = m_machine.m_stack.size() - m_stackBase;
    // The cap at 1e9 comes before the cast because converting a double too large for size_t is
    // undefined behaviour.
    const size_t n = count > 0 ? std::min(size_t(std::min(count, 1e9)), available) : 0;
    arguments.resize(n);
    for (size_t i = 0; i < n; ++i)
        arguments[i] = pop();
}

// `found` must not be null, as it is read after each lookup. `holder` is written only on a hit, so
// callers should start it at null.
Value Interpreter::lookupInScopes(const QString &name, bool *found, const Scope **holder)
{
    for (Scope *scope = m_scope.get(); scope; scope = scope->parent.get()) {
        if (!scope->object)
            continue;
        const Value value = m_machine.lookup(scope->object, name, found);
        if (*found && holder)
            *holder = scope;
        // A lookup can leave the machine unwinding, and then the outer scopes must not be tried.
        if (*found || m_machine.unwinding())
            return value;
    }
    *found = false;
    return {};
}

// Tries path syntax first, then the fixed names, then the scope chain, and last the clips
// reachable from the target. `holder` is left untouched unless the scope chain supplied the value.
Value Interpreter::getVariable(const QString &name, const Scope **holder)
{
    Machine &m = m_machine;
    // Most names are plain identifiers: one scan decides whether path syntax needs looking at.
    const bool hasPathCharacter = std::any_of(name.begin(), name.end(), [](QChar c) {
        return c == QLatin1Char(':') || c == QLatin1Char('/') || c == QLatin1Char('.');
    });
    if (hasPathCharacter) {
        // The last colon separates the clip from the variable: "a/b:c" reads member c of whatever
        // "a/b" names. A slash without a colon names the clip itself, and a dot counts as a
        // separator only from version 5 and not at the start of the name.
        if (const qsizetype colon = name.lastIndexOf(QLatin1Char(':')); colon >= 0)
            return m.getMember(resolvePath(name.left(colon)), name.mid(colon + 1));
        if (name.contains(QLatin1Char('/')))
            return resolvePath(name);
        if (const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
            dot > 0 && m_version >= 5 && name != QLatin1String(".."))
            return m.getMember(resolvePath(name.left(dot)), name.mid(dot + 1));
    }
    if (name == QLatin1String("this"))
        return m_namedThis;
    if (m_version >= 6 && name.compare(QLatin1String("_global"), Qt::CaseInsensitive) == 0)
        return m.global();
    // This has to come before the scope search, or the first mention of `arguments` or `super`
    // would miss the activation and could find an outer variable.
    materializeLocal(name);
    bool found = false;
    const Value value = lookupInScopes(name, &found, holder);
    if (found)
        return value;
    if (name.startsWith(QLatin1Char('_'))) {
        if (Clip *clip = targetClip() ? m.childOrSpecial(targetClip(), name) : nullptr;
            clip && name != QLatin1String("_name"))
            return m.clipObject(clip);
    }
    return {};
}

Value Interpreter::callTarget(const Scope *holder) const
{
    if (holder && (holder->kind == Scope::Kind::Local || holder->kind == Scope::Kind::With))
        return holder->object;
    return m_target;
}

bool Interpreter::isPath(const QString &name) const
{
    return name.contains(QLatin1Char(':')) || name.contains(QLatin1Char('/')) ||
           (m_version >= 5 && name.contains(QLatin1Char('.')));
}

// Splits a path at its last separator and sets the member on the object before it, so "a/b:c" sets
// c on "a/b" and "/a/b" sets b on "/a". A plain name goes through the scope chain.
void Interpreter::setVariable(const QString &name, const Value &value)
{
    Machine &m = m_machine;
    qsizetype split = name.lastIndexOf(QLatin1Char(':'));
    if (split < 0 && m_version >= 5)
        split = name.lastIndexOf(QLatin1Char('.'));
    if (split < 0)
        split = name.lastIndexOf(QLatin1Char('/'));
    if (split >= 0) {
        m.setMember(resolvePath(name.left(split)).object(), name.mid(split + 1), value);
        return;
    }
    // An undeclared variable lands on the innermost timeline, not in the function's locals.
    materializeLocal(name);
    for (Scope *scope = m_scope.get(); scope; scope = scope->parent.get()) {
        if (!scope->object)
            continue;
        // Local and with scopes take the value only if they already have the name; the first
        // target or global scope takes it regardless. In a function, `x = 1` without a `var x`
        // therefore sets x on the timeline.
        if (scope->kind == Scope::Kind::Target || scope->kind == Scope::Kind::Global ||
            m.hasProperty(scope->object, name)) {
            m.setMember(scope->object, name, value);
            return;
        }
    }
}

// With scopes match neither test below, so `var` inside a with block passes them by and lands in
// the enclosing function or timeline.
void Interpreter::defineLocal(const QString &name, const Value &value)
{
    for (Scope *scope = m_scope.get(); scope; scope = scope->parent.get()) {
        if (scope->kind == Scope::Kind::Local && scope->object) {
            Property *property = scope->object->properties().find(name, m_machine.caseSensitive());
            if (!property)
                property = &scope->object->properties().insert(name);
            // Writes the slot directly rather than through setMember(), so an existing local keeps
            // its attributes.
            property->value = value;
            return;
        }
        // Inside a function this is reached when setTarget() has put a target scope above the
        // locals; the variable then goes to that target, and its name is taken literally.
        if ((scope->kind == Scope::Kind::Target || scope->kind == Scope::Kind::Global) && scope->object) {
            // Outside a function, var of a path sets the variable that path names.
            if (!m_activation && isPath(name))
                setVariable(name, value);
            else
                m_machine.setMember(scope->object, name, value);
            return;
        }
    }
}

bool Interpreter::deleteVariable(const QString &name)
{
    materializeLocal(name);
    // Only a scope object that holds the name itself counts; an inherited property is passed over
    // and the search goes on outwards.
    for (Scope *scope = m_scope.get(); scope; scope = scope->parent.get())
        if (scope->object && scope->object->properties().find(name, m_machine.caseSensitive()))
            return m_machine.deleteMember(scope->object, name);
    return false;
}

// The lazy flags are set only by callFunction(), after the activation exists, so m_activation is
// not null when they are tested.
void Interpreter::materializeLocal(const QString &name)
{
    const Qt::CaseSensitivity sensitivity = m_machine.caseSensitive() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (m_lazyArguments && name.compare(QLatin1String("arguments"), sensitivity) == 0) {
        // A parameter or `var` of the same name has already taken the slot and must not be
        // overwritten.
        if (!m_activation->properties().find(name, m_machine.caseSensitive()))
            m_activation->define(QStringLiteral("arguments"), argumentsObject());
        // Clearing the flag makes this a one-time step, so a deleted `arguments` is not created
        // again.
        m_lazyArguments = false;
    } else if (m_lazySuper && name.compare(QLatin1String("super"), sensitivity) == 0) {
        if (!m_activation->properties().find(name, m_machine.caseSensitive()))
            m_activation->define(QStringLiteral("super"), superObject());
        m_lazySuper = false;
    }
}

Object *Interpreter::argumentsObject()
{
    ArrayObject *arguments = m_machine.newArray(m_argumentValues);
    // DontEnum keeps callee out of a for..in over the arguments.
    arguments->define(QStringLiteral("callee"), m_callee, DontEnum);
    return arguments;
}

// Bound to the object the call was made on, not to m_namedThis, which may be the caller's.
Object *Interpreter::superObject() { return m_machine.m_heap.make<SuperObject>(m_this, m_superHome); }

Value Interpreter::rootObject()
{
    Clip *clip = targetClip();
    Clip *root = clip ? m_machine.resolveTarget(clip, QStringLiteral("_root")) : m_machine.host().level(0);
    return m_machine.clipObject(root);
}

// Null when there is no target or when the target is an ordinary object, as in a method called on
// one; callers have to allow for both.
Clip *Interpreter::targetClip() const
{
    if (!m_target || m_target->kind() != Object::Kind::Clip)
        return nullptr;
    return static_cast<ClipObject *>(m_target)->clip();
}

// Walks the path one segment at a time. For "../a/b" it goes to the target's parent, then its
// member a, then b. An empty path gives the target itself and "/" gives the root.
Value Interpreter::resolvePath(const QString &path)
{
    Machine &m = m_machine;
    if (path.isEmpty())
        return m_target;
    Value current = m_target;
    qsizetype i = 0;
    if (path.startsWith(QLatin1Char('/'))) {
        current = rootObject();
        i = 1;
    }
    // Only the first segment of a relative path is looked up as a variable, which lets "_root.b"
    // or a local name start a path. After a leading slash, the first segment is a member of the
    // root instead.
    bool first = i == 0;
    while (i < path.size()) {
        qsizetype stop = i;
        if (path.mid(i, 2) == QLatin1String(".."))
            stop = i + 2;
        else
            while (stop < path.size() && path[stop] != QLatin1Char('/') && path[stop] != QLatin1Char('.') &&
                   path[stop] != QLatin1Char(':'))
                ++stop;
        const QString segment = path.mid(i, stop - i);
        i = stop + 1;
        // Doubled and trailing separators are ignored, so "a//b" and "a/b/" both name the same
        // object as "a/b".
        if (segment.isEmpty())
            continue;
        const ClipObject *clip = current.object() && current.object()->kind() == Object::Kind::Clip
                                     ? static_cast<const ClipObject *>(current.object())
                                     : nullptr;
        if (segment == QLatin1String("..")) {
            Clip *parent = clip && clip->clip() ? clip->clip()->parent() : nullptr;
            current = parent ? m.clipObject(parent) : nullptr;
        } else if (first) {
            // The segment contains no separator here, so getVariable() does not come back to this
            // method for it.
            current = getVariable(segment);
        } else {
            current = m.getMember(current, segment);
        }
        first = false;
        if (!current.isObject())
            return {};
    }
    return current;
}

// An object is used as it is, and anything else is converted to a string and read as a path, the
// empty one meaning the current target. Null when the result is not a clip.
Clip *Interpreter::resolveClip(const Value &value)
{
    Value resolved = value;
    if (!value.isObject()) {
        const QString path = m_machine.toString(value);
        if (path.isEmpty())
            return targetClip();
        resolved = resolvePath(path);
    }
    const Object *object = resolved.object();
    if (!object || object->kind() != Object::Kind::Clip)
        return nullptr;
    return static_cast<const ClipObject *>(object)->clip();
}

void Interpreter::setTarget(Clip *clip, bool reset)
{
    // Saved once, so a later target replaces the previous one instead of stacking on it. After
    // targets a and then b, the chain is b over the original scopes, without a.
    if (!m_scopeBeforeTarget)
        m_scopeBeforeTarget = m_scope;
    if (reset) {
        m_target = m_baseTarget;
        m_scope = m_scopeBeforeTarget;
        return;
    }
    m_target = m_machine.clipObject(clip);
    // A target that names nothing leaves the timeline actions without a clip, and the variables to
    // the root's.
    Object *variables = m_target ? m_target : rootObject().object();
    // The original scopes stay as the parent, so names the new target lacks are still found in the
    // function's locals and the timeline.
    m_scope = variables ? std::make_shared<Scope>(Scope{Scope::Kind::Target, variables, m_scopeBeforeTarget})
                        : m_scopeBeforeTarget;
}

} // namespace avm1
