// Variables, members and objects: naming, reading, writing and deleting them, calls and construction,
// for..in and the class actions.

#include "avm1/interpreter.h"

#include <cmath>

namespace avm1 {

namespace {

// The first test keeps values without an object from being dereferenced.
bool isFunction(const Value &value) { return value.object() && value.object()->kind() == Object::Kind::Function; }

} // namespace

void Interpreter::doGetVariable(Step &)
{
    const QString name = m_machine.toString(pop());
    const Value value = getVariable(name);
    // The host is told of the undefined name, yet the value is pushed all the same so the script
    // goes on.
    if (value.isUndefined())
        m_machine.host().reachedUndefined(name, nullptr);
    pushValue(value);
}

void Interpreter::doSetVariable(Step &)
{
    const Value value = pop();
    setVariable(m_machine.toString(pop()), value);
}

void Interpreter::doDefineLocal(Step &)
{
    const Value value = pop();
    defineLocal(m_machine.toString(pop()), value);
}

void Interpreter::doDefineLocal2(Step &)
{
    // var x; declares x without touching a value it already has.
    const QString name = m_machine.toString(pop());
    if (!m_activation && isPath(name)) {
        // Outside an activation a path is assigned rather than declared, and only when reading it
        // gives undefined, so an existing value survives.
        if (getVariable(name).isUndefined())
            setVariable(name, Value());
        return;
    }
    // Walks outward past with scopes, so the variable is never declared on a with object, and
    // stops at the first local or target scope whether or not it has to define anything.
    for (Scope *scope = m_scope.get(); scope; scope = scope->parent.get()) {
        if (scope->kind == Scope::Kind::Local || scope->kind == Scope::Kind::Target) {
            // Looks at the object's own properties, not its prototype chain, so an inherited value
            // does not count as declared.
            if (scope->object && !scope->object->properties().find(name, m_machine.caseSensitive()))
                defineLocal(name, Value());
            return;
        }
    }
}

void Interpreter::doDelete(Step &)
{
    const QString name = m_machine.toString(pop());
    Object *object = m_machine.toObject(pop());
    pushValue(booleanResult(m_machine.deleteMember(object, name)));
}

void Interpreter::doDelete2(Step &) { pushValue(booleanResult(deleteVariable(m_machine.toString(pop())))); }

void Interpreter::doGetMember(Step &)
{
    const Value name = pop();
    const Value object = pop();
    // A whole index inside the dense part is read directly, without turning the number into text.
    // For three elements 2 takes this path, while 3, -1, 1.5 and NaN fail a test and go through
    // getMember by name.
    if (ArrayObject *array = asArray(object.object()); array && name.isNumber() && name.number() >= 0 &&
                                                       name.number() < array->dense().size() &&
                                                       name.number() == std::trunc(name.number())) {
        pushValue(array->dense()[size_t(name.number())]);
        return;
    }
    pushValue(m_machine.getMember(object, m_machine.toString(name)));
}

void Interpreter::doSetMember(Step &)
{
    const Value value = pop();
    const Value name = pop();
    // Unlike doDelete, this does not convert with toObject, so a primitive value hands setMember a
    // null object.
    Object *object = pop().object();
    m_machine.setMember(object, m_machine.toString(name), value);
}

void Interpreter::doInitArray(Step &)
{
    std::vector<Value> elements;
    popArguments(elements);
    pushValue(m_machine.newArray(std::move(elements)));
}

void Interpreter::doInitObject(Step &)
{
    Machine &m = m_machine;
    const double count = m.toNumber(pop());
    Object *object = m.newObject();
    // Each property takes two stack slots, and only values above this interpreter's base may be
    // used.
    const size_t available = (m.m_stack.size() - m_stackBase) / 2;
    // The script's count is limited twice: to 1e9, since casting a huge double to size_t is
    // undefined, and then to the pairs present. A count of 1000 with six values gives 3; NaN and
    // negative counts give 0.
    const size_t n = count > 0 ? std::min(size_t(std::min(count, 1e9)), available) : 0;
    // Pairs come off the top, so the last one pushed is set first: a, 1, b, 2 sets b and then a.
    for (size_t i = 0; i < n && !m.unwinding(); ++i) {
        const Value value = pop();
        m.setMember(object, m.toString(pop()), value);
    }
    pushValue(object);
}

void Interpreter::doNewObject(Step &)
{
    const QString name = m_machine.toString(pop());
    std::vector<Value> arguments;
    popArguments(arguments);
    const Value constructor = getVariable(name);
    // A name that is no function is reported to the host but still passed to construct, whose
    // answer is pushed.
    if (!isFunction(constructor))
        m_machine.host().reachedUndefined(name, nullptr);
    pushValue(m_machine.construct(constructor, arguments));
}

void Interpreter::doCallFunction(Step &)
{
    const QString name = m_machine.toString(pop());
    std::vector<Value> arguments;
    popArguments(arguments);
    const Scope *holder = nullptr;
    // getVariable also reports the scope that held the name, and callTarget derives the this
    // object of the call from it.
    const Value function = getVariable(name, &holder);
    // The name resolves to a Super object when a script writes super(...), which is a constructor
    // call and not an ordinary one.
    if (Object *object = function.object(); object && object->kind() == Object::Kind::Super) {
        pushValue(callSuperConstructor(static_cast<SuperObject *>(object), arguments));
        return;
    }
    if (!isFunction(function))
        m_machine.host().reachedUndefined(name, nullptr);
    pushValue(m_machine.callValue(function, callTarget(holder), arguments));
}

// super(...) called by name: the base class constructor on this object, its own super one class further up.
Value Interpreter::callSuperConstructor(SuperObject *super, Arguments arguments)
{
    Object *home = super->base();
    // doExtends stores __constructor__ on the subclass prototype; without a base the function is
    // undefined and the call gives undefined.
    const Value function = home ? m_machine.getMember(home, QStringLiteral("__constructor__")) : Value();
    if (!isFunction(function))
        return Value();
    auto *callee = static_cast<FunctionObject *>(function.object());
    // callScript also takes the object from which the callee's own super goes on, here one
    // prototype further up. Leaving it at the same level would make a chain of super() calls find
    // the same constructor again. Functions without a script have no use for it.
    if (callee->script)
        return m_machine.callScript(callee, super->self(), arguments, home->prototype());
    return m_machine.callValue(function, super->self(), arguments);
}

// CallMethod and NewMethod find the function alike; one calls it, the other constructs with it.
void Interpreter::doCallMethod(Step &step)
{
    Machine &m = m_machine;
    const Value nameValue = pop();
    const Value subject = pop();
    std::vector<Value> arguments;
    // The arguments are taken before the subject is checked, so the early return below leaves none
    // of them on the stack.
    popArguments(arguments);
    // An undefined name means calling the subject itself, so it becomes empty and not whatever
    // text toString would give.
    const QString name = nameValue.isUndefined() ? QString() : m.toString(nameValue);
    Object *object = m.toObject(subject);
    if (!object) {
        pushValue(Value());
        return;
    }
    const bool isSuper = object->kind() == Object::Kind::Super;
    // For super the two roles part: the method runs on self, but the search for it starts from the
    // base.
    Object *self = isSuper ? static_cast<SuperObject *>(object)->self() : object;
    Object *home = isSuper ? static_cast<SuperObject *>(object)->base() : nullptr;
    Value function;
    Object *holder = nullptr;
    if (name.isEmpty()) {
        // super() runs the base class constructor; otherwise the subject itself is the function.
        if (isSuper) {
            function = home ? m.getMember(home, QStringLiteral("__constructor__")) : Value();
            holder = home ? home->prototype() : nullptr;
        } else
            function = subject;
    } else {
        Object *start = isSuper ? (home ? home->prototype() : nullptr) : object;
        // Finds the object in the chain that owns the name. If f is inherited from the second
        // prototype, holder is that prototype and not the object, and callScript needs it to place
        // super correctly inside f.
        for (Object *current = start; current && !holder; current = current->prototype())
            if (current->properties().find(name, m.caseSensitive()))
                holder = current;
        function = isSuper ? (start ? m.getMember(start, name) : Value()) : m.getMember(object, name);
        // Only a missing method on a clip is reported here, along with the clip.
        if (!isFunction(function) && object->kind() == Object::Kind::Clip)
            m.host().reachedUndefined(name, static_cast<ClipObject *>(object)->clip());
    }
    // Handled before the function check below, so construct also receives values that are no
    // function, as in doNewObject.
    if (step.action.code == quint8(ActionCode::NewMethod)) {
        pushValue(m.construct(function, arguments));
        return;
    }
    if (!isFunction(function)) {
        pushValue(Value());
        return;
    }
    auto *callee = static_cast<FunctionObject *>(function.object());
    // A function called without a method name runs on the current target; super() and named
    // methods run on self.
    Object *thisObject = name.isEmpty() && !isSuper ? m_target : self;
    if (callee->script)
        pushValue(m.callScript(callee, thisObject, arguments, holder));
    else
        pushValue(m.callValue(function, thisObject, arguments));
}

// Pushes the names in reverse over an end marker, so the loop pops them in order: for a and b the
// stack holds undefined, b, a, and the script gets a, b, then undefined.
void Interpreter::pushEnumeration(const Value &value)
{
    const std::vector<QString> names = m_machine.enumerableNames(value.object());
    // The end of the names is undefined, which scripts tell from null with ===.
    pushValue(Value());
    for (auto it = names.rbegin(); it != names.rend() && !m_machine.unwinding(); ++it)
        pushValue(*it);
}

void Interpreter::doEnumerate(Step &)
{
    const Value subject = pop();
    pushEnumeration(getVariable(m_machine.toString(subject)));
}

void Interpreter::doEnumerate2(Step &) { pushEnumeration(pop()); }

void Interpreter::doTypeOf(Step &) { pushValue(m_machine.typeOf(pop())); }

void Interpreter::doInstanceOf(Step &)
{
    // The constructor is on top here, whereas doCastOp has the object on top.
    Object *constructor = pop().object();
    const Value object = pop();
    pushValue(m_machine.instanceOf(object, constructor));
}

void Interpreter::doCastOp(Step &)
{
    const Value object = pop();
    const Value constructor = pop();
    // A successful cast gives back the same object and not a copy; a failed one gives null.
    pushValue(m_machine.instanceOf(object, constructor.object()) ? object : Value::null());
}

void Interpreter::doImplementsOp(Step &)
{
    Object *constructor = pop().object();
    std::vector<Value> interfaces;
    popArguments(interfaces);
    if (Object *prototype =
            constructor ? m_machine.getMember(constructor, QStringLiteral("prototype")).object() : nullptr) {
        // The old list is cleared first, so running the action again replaces the interfaces
        // instead of adding to them. Values that are no objects are left out.
        prototype->interfaces().clear();
        for (const Value &interface : interfaces)
            if (Object *object = interface.object())
                prototype->interfaces().push_back(object);
    }
}

void Interpreter::doExtends(Step &)
{
    Machine &m = m_machine;
    Object *superclass = pop().object();
    Object *subclass = pop().object();
    if (!superclass || !subclass)
        return;
    // The new prototype inherits from the superclass's prototype, which is how inherited methods
    // are found.
    Object *prototype = m.newObject(m.getMember(superclass, QStringLiteral("prototype")).object());
    // This entry is what super() looks up, both in callSuperConstructor and in doCallMethod.
    prototype->define(QStringLiteral("__constructor__"), superclass, DontEnum);
    prototype->define(QStringLiteral("constructor"), subclass, DontEnum);
    // The subclass's prototype is replaced, not extended, so methods put on the old one before
    // this action are not carried over.
    m.setMember(subclass, QStringLiteral("prototype"), prototype);
}

} // namespace avm1
