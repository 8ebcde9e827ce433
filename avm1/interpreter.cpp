#include "avm1/interpreter.h"

#include "avm1/actions.h"

#include <cmath>

namespace avm1 {

namespace {

Interpreter::Outcome unwound() { return Interpreter::Outcome{Interpreter::Outcome::Kind::Unwind, 0, {}}; }

bool isFunction(const Value &value) { return value.object() && value.object()->kind() == Object::Kind::Function; }

Value lessThan(Machine &machine, const Value &a, const Value &b)
{
    if (a.isNumber() && b.isNumber()) {
        if (std::isnan(a.number()) || std::isnan(b.number()))
            return {};
        return a.number() < b.number();
    }
    const Value pa = machine.toPrimitive(a);
    const Value pb = machine.toPrimitive(b);
    if (pa.isString() && pb.isString())
        return pa.string() < pb.string();
    const double x = machine.toNumber(pa);
    const double y = machine.toNumber(pb);
    if (std::isnan(x) || std::isnan(y))
        return {};
    return x < y;
}

} // namespace

Interpreter::Interpreter(Machine &machine, const QByteArray &code, int swfVersion)
    : m_machine(machine), m_code(code), m_version(swfVersion), m_stackBase(machine.m_stack.size())
{
}

void Interpreter::runTopLevel(Machine &machine, const QByteArray &code, int swfVersion, Object *target)
{
    Interpreter interpreter(machine, code, swfVersion);
    interpreter.m_this = target;
    interpreter.m_target = target;
    interpreter.m_baseTarget = target;
    interpreter.m_scope = std::make_shared<Scope>(Scope{Scope::Kind::Global, machine.global(), nullptr});
    if (target)
        interpreter.m_scope = std::make_shared<Scope>(Scope{Scope::Kind::Target, target, interpreter.m_scope});
    interpreter.execute(0, code.size());
    machine.m_stack.resize(interpreter.m_stackBase);
}

Value Interpreter::callFunction(Machine &machine, FunctionObject *function, Object *thisObject, Arguments arguments,
                                Object *superBase)
{
    const ScriptFunction &script = *function->script;
    Interpreter interpreter(machine, script.code, script.swfVersion);
    const int callerVersion = machine.m_swfVersion;
    machine.m_swfVersion = script.swfVersion;
    interpreter.m_pool = script.constantPool;
    interpreter.m_this = thisObject;
    interpreter.m_target = function->definingClip ? function->definingClip : thisObject;
    interpreter.m_baseTarget = interpreter.m_target;

    Object *activation = machine.m_heap.make<Object>(nullptr);
    interpreter.m_scope = std::make_shared<Scope>(Scope{Scope::Kind::Local, activation, function->scope});
    interpreter.m_activation = activation;
    interpreter.m_callee = function;
    interpreter.m_argumentValues.assign(arguments.begin(), arguments.end());
    interpreter.m_superHome = superBase ? superBase : (thisObject ? thisObject->prototype() : nullptr);

    const auto parameter = [&](size_t i) { return i < arguments.size() ? arguments[i] : Value(); };
    if (script.isFunction2) {
        interpreter.m_hasLocalRegisters = true;
        interpreter.m_localRegisters.resize(std::max<size_t>(script.registerCount, 1));
        size_t slot = 1;
        const auto preload = [&](quint16 flag, const auto &value) {
            if ((script.flags & flag) && slot < interpreter.m_localRegisters.size())
                interpreter.m_localRegisters[slot++] = value();
        };
        preload(PreloadThis, [&] { return Value(thisObject); });
        preload(PreloadArguments, [&] { return Value(interpreter.argumentsObject()); });
        preload(PreloadSuper, [&] { return Value(interpreter.superObject()); });
        preload(PreloadRoot, [&] { return interpreter.rootObject(); });
        preload(PreloadParent, [&] {
            Clip *clip = interpreter.targetClip();
            return Value(clip && clip->parent() ? machine.clipObject(clip->parent()) : nullptr);
        });
        preload(PreloadGlobal, [&] { return Value(machine.global()); });
        interpreter.m_lazyArguments = !(script.flags & (PreloadArguments | SuppressArguments));
        interpreter.m_lazySuper = !(script.flags & (PreloadSuper | SuppressSuper));
        for (size_t i = 0; i < script.parameters.size(); ++i) {
            const Parameter &p = script.parameters[i];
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

    const Outcome outcome = interpreter.execute(script.begin, script.end);
    machine.m_stack.resize(interpreter.m_stackBase);
    machine.m_swfVersion = callerVersion;
    return outcome.kind == Outcome::Kind::Return ? outcome.value : Value();
}

Interpreter::Outcome Interpreter::execute(qsizetype begin, qsizetype end)
{
    const ActionDecoder decoder(m_code, begin, end);
    qsizetype pc = begin;
    Outcome outcome;
    Action action;
    for (;;) {
        if (++m_machine.m_steps > m_machine.m_stepLimit) {
            m_machine.abort(Status::TooSlow);
            return unwound();
        }
        const ActionDecoder::Result result = decoder.decode(pc, action);
        if (result == ActionDecoder::Result::End || (result == ActionDecoder::Result::Ok && action.code == 0))
            return {};
        if (result == ActionDecoder::Result::Truncated) {
            m_machine.abort(Status::MalformedCode);
            return unwound();
        }
        qsizetype next = action.next;
        if (!step(action, next, outcome, end))
            return outcome;
        if (m_machine.unwinding())
            return unwound();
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

Value *Interpreter::registerSlot(quint32 index)
{
    if (m_hasLocalRegisters)
        return index < m_localRegisters.size() ? &m_localRegisters[index] : nullptr;
    return index < 4 ? &m_machine.m_globalRegisters[index] : nullptr;
}

void Interpreter::popArguments(std::vector<Value> &arguments)
{
    const double count = m_machine.toNumber(pop());
    const size_t available = m_machine.m_stack.size() - m_stackBase;
    const size_t n = count > 0 ? std::min(size_t(std::min(count, 1e9)), available) : 0;
    arguments.resize(n);
    for (size_t i = 0; i < n; ++i)
        arguments[i] = pop();
}

QString Interpreter::cachedString(PayloadReader &reader)
{
    // Loops push the same literals again and again; decoding them once saves an allocation per push.
    const qsizetype offset = reader.position();
    const auto found = m_literals.find(offset);
    if (found != m_literals.end()) {
        reader.skipString();
        return found->second;
    }
    QString text = reader.string();
    if (m_literals.size() < 4096)
        m_literals.emplace(offset, text);
    return text;
}

void Interpreter::push(const Action &action)
{
    PayloadReader reader(m_code, action.payload, action.next, m_version);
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
            pushValue(double(qint32(reader.u32())));
            break;
        case PushType::Constant8:
        case PushType::Constant16: {
            const quint32 index = type == PushType::Constant8 ? reader.u8() : reader.u16();
            pushValue(m_pool && index < m_pool->size() ? Value((*m_pool)[index]) : Value());
            break;
        }
        default:
            m_machine.abort(Status::MalformedCode);
            return;
        }
        if (reader.failed())
            m_machine.abort(Status::MalformedCode);
    }
}

bool Interpreter::step(const Action &action, qsizetype &next, Outcome &outcome, qsizetype blockEnd)
{
    Machine &m = m_machine;
    PayloadReader payload(m_code, action.payload, action.next, m_version);
    const auto binaryNumber = [&](auto operation) {
        const double b = m.toNumber(pop());
        const double a = m.toNumber(pop());
        pushValue(operation(a, b));
    };
    const auto binaryInteger = [&](auto operation) {
        const qint32 b = m.toInt32(pop());
        const qint32 a = m.toInt32(pop());
        pushValue(double(operation(a, b)));
    };
    // Joining copies both strings: long ones cost steps, so a loop of big joins cannot run for minutes.
    const auto pushString = [&](QString text) {
        if (m.chargeSteps(quint64(text.size()) / 16) && m.checkStringSize(text.size()))
            pushValue(std::move(text));
    };

    switch (ActionCode(action.code)) {
    case ActionCode::NextFrame:
        if (Clip *clip = targetClip())
            clip->nextFrame();
        break;
    case ActionCode::PrevFrame:
        if (Clip *clip = targetClip())
            clip->prevFrame();
        break;
    case ActionCode::Play:
        if (Clip *clip = targetClip())
            clip->play();
        break;
    case ActionCode::Stop:
        if (Clip *clip = targetClip())
            clip->stop();
        break;
    case ActionCode::ToggleQuality:
        m.host().toggleQuality();
        break;
    case ActionCode::StopSounds:
        m.host().stopSounds();
        break;
    case ActionCode::Add:
        binaryNumber([](double a, double b) { return a + b; });
        break;
    case ActionCode::Subtract:
        binaryNumber([](double a, double b) { return a - b; });
        break;
    case ActionCode::Multiply:
        binaryNumber([](double a, double b) { return a * b; });
        break;
    case ActionCode::Divide: {
        const double b = m.toNumber(pop());
        const double a = m.toNumber(pop());
        if (b == 0 && m_version < 5)
            pushValue(QStringLiteral("#ERROR#"));
        else
            pushValue(a / b);
        break;
    }
    case ActionCode::Equals: {
        const double b = m.toNumber(pop());
        const double a = m.toNumber(pop());
        pushValue(booleanResult(a == b));
        break;
    }
    case ActionCode::Less: {
        const double b = m.toNumber(pop());
        const double a = m.toNumber(pop());
        pushValue(booleanResult(a < b));
        break;
    }
    case ActionCode::And: {
        const bool b = m.toBoolean(pop());
        const bool a = m.toBoolean(pop());
        pushValue(booleanResult(a && b));
        break;
    }
    case ActionCode::Or: {
        const bool b = m.toBoolean(pop());
        const bool a = m.toBoolean(pop());
        pushValue(booleanResult(a || b));
        break;
    }
    case ActionCode::Not:
        pushValue(booleanResult(!m.toBoolean(pop())));
        break;
    case ActionCode::StringEquals: {
        const QString b = m.toString(pop());
        const QString a = m.toString(pop());
        pushValue(booleanResult(a == b));
        break;
    }
    case ActionCode::StringLess: {
        const QString b = m.toString(pop());
        const QString a = m.toString(pop());
        pushValue(booleanResult(a < b));
        break;
    }
    case ActionCode::StringGreater: {
        const QString b = m.toString(pop());
        const QString a = m.toString(pop());
        pushValue(booleanResult(a > b));
        break;
    }
    case ActionCode::StringLength:
    case ActionCode::MbStringLength:
        pushValue(double(m.toString(pop()).size()));
        break;
    case ActionCode::StringExtract:
    case ActionCode::MbStringExtract: {
        const double count = m.toNumber(pop());
        const double index = m.toNumber(pop());
        const QString text = m.toString(pop());
        const qsizetype start = std::isnan(index) || index < 1 ? 0 : qsizetype(std::min(index - 1, 1e9));
        const qsizetype length = std::isnan(count) || count < 0 ? text.size() : qsizetype(std::min(count, 1e9));
        pushValue(text.mid(start, length));
        break;
    }
    case ActionCode::StringAdd: {
        const QString b = m.toString(pop());
        const QString a = m.toString(pop());
        pushString(a + b);
        break;
    }
    case ActionCode::Pop:
        pop();
        break;
    case ActionCode::ToInteger: {
        const double number = m.toNumber(pop());
        pushValue(std::isnan(number) ? 0.0 : std::trunc(number));
        break;
    }
    case ActionCode::GetVariable: {
        const Value name = pop();
        pushValue(getVariable(m.toString(name)));
        break;
    }
    case ActionCode::SetVariable: {
        const Value value = pop();
        setVariable(m.toString(pop()), value);
        break;
    }
    case ActionCode::SetTarget2: {
        const Value target = pop();
        if (target.isString() && target.string().isEmpty())
            setTarget(nullptr, true);
        else
            setTarget(resolveClip(target), false);
        break;
    }
    case ActionCode::GetProperty: {
        const double index = m.toNumber(pop());
        Clip *clip = resolveClip(pop());
        if (clip && index >= 0 && index < clipPropertyCount)
            pushValue(m.clipProperty(clip, ClipProperty(int(index))));
        else
            pushValue(Value());
        break;
    }
    case ActionCode::SetProperty: {
        const Value value = pop();
        const double index = m.toNumber(pop());
        Clip *clip = resolveClip(pop());
        if (clip && index >= 0 && index < clipPropertyCount)
            m.setClipProperty(clip, ClipProperty(int(index)), value);
        break;
    }
    case ActionCode::CloneSprite: {
        const double depth = m.toNumber(pop());
        const QString name = m.toString(pop());
        if (Clip *source = resolveClip(pop()))
            m.host().cloneSprite(source, name, std::isfinite(depth) ? int(depth) : 0);
        break;
    }
    case ActionCode::RemoveSprite:
        if (Clip *clip = resolveClip(pop()))
            m.host().removeSprite(clip);
        break;
    case ActionCode::Trace: {
        const Value value = pop();
        const QString text = value.isUndefined() ? QStringLiteral("undefined") : m.toString(value);
        if (!m.unwinding())
            m.host().trace(text);
        break;
    }
    case ActionCode::StartDrag: {
        Clip *clip = resolveClip(pop());
        const bool lockCenter = m.toBoolean(pop());
        const bool constrained = m.toBoolean(pop());
        double constraint[4] = {};
        if (constrained)
            for (int i = 3; i >= 0; --i)
                constraint[i] = m.toNumber(pop());
        if (clip)
            m.host().startDrag(clip, lockCenter, constrained ? constraint : nullptr);
        break;
    }
    case ActionCode::EndDrag:
        m.host().stopDrag();
        break;
    case ActionCode::Throw:
        m.throwValue(pop());
        break;
    case ActionCode::CastOp: {
        const Value object = pop();
        const Value constructor = pop();
        pushValue(m.instanceOf(object, constructor.object()) ? object : Value::null());
        break;
    }
    case ActionCode::ImplementsOp: {
        Object *constructor = pop().object();
        std::vector<Value> interfaces;
        popArguments(interfaces);
        if (Object *prototype =
                constructor ? m.getMember(constructor, QStringLiteral("prototype")).object() : nullptr) {
            prototype->interfaces().clear();
            for (const Value &interface : interfaces)
                if (Object *object = interface.object())
                    prototype->interfaces().push_back(object);
        }
        break;
    }
    case ActionCode::RandomNumber: {
        const double maximum = m.toNumber(pop());
        pushValue(maximum >= 1 && std::isfinite(maximum) ? std::floor(m.random() * std::floor(maximum)) : 0.0);
        break;
    }
    case ActionCode::CharToAscii:
    case ActionCode::MbCharToAscii: {
        const QString text = m.toString(pop());
        if (text.isEmpty())
            pushValue(0);
        else if (action.code == quint8(ActionCode::MbCharToAscii) && text.size() > 1 && text[0].isHighSurrogate())
            pushValue(double(QChar::surrogateToUcs4(text[0], text[1])));
        else
            pushValue(double(text[0].unicode()));
        break;
    }
    case ActionCode::AsciiToChar:
    case ActionCode::MbAsciiToChar: {
        const quint32 code = toUint32(m.toNumber(pop()));
        if (action.code == quint8(ActionCode::MbAsciiToChar) && code > 0xffff && code <= 0x10ffff) {
            const char32_t character = code;
            pushValue(QString::fromUcs4(&character, 1));
        } else
            pushValue(QString(QChar(char16_t(code & 0xffff))));
        break;
    }
    case ActionCode::GetTime:
        pushValue(std::floor(m.host().timer()));
        break;
    case ActionCode::Delete: {
        const QString name = m.toString(pop());
        Object *object = m.toObject(pop());
        pushValue(booleanResult(m.deleteMember(object, name)));
        break;
    }
    case ActionCode::Delete2:
        pushValue(booleanResult(deleteVariable(m.toString(pop()))));
        break;
    case ActionCode::DefineLocal: {
        const Value value = pop();
        defineLocal(m.toString(pop()), value);
        break;
    }
    case ActionCode::DefineLocal2: {
        // var x; declares x without touching a value it already has.
        const QString name = m.toString(pop());
        for (Scope *scope = m_scope.get(); scope; scope = scope->parent.get()) {
            if (scope->kind == Scope::Kind::Local || scope->kind == Scope::Kind::Target) {
                if (scope->object && !scope->object->properties().find(name, m.caseSensitive()))
                    defineLocal(name, Value());
                break;
            }
        }
        break;
    }
    case ActionCode::CallFunction: {
        const QString name = m.toString(pop());
        std::vector<Value> arguments;
        popArguments(arguments);
        const Value function = getVariable(name);
        pushValue(m.callValue(function, m_target, arguments));
        break;
    }
    case ActionCode::Return:
        outcome = {Outcome::Kind::Return, 0, pop()};
        return false;
    case ActionCode::Modulo:
        binaryNumber([](double a, double b) { return std::fmod(a, b); });
        break;
    case ActionCode::NewObject: {
        const QString name = m.toString(pop());
        std::vector<Value> arguments;
        popArguments(arguments);
        pushValue(m.construct(getVariable(name), arguments));
        break;
    }
    case ActionCode::InitArray: {
        std::vector<Value> elements;
        popArguments(elements);
        pushValue(m.newArray(std::move(elements)));
        break;
    }
    case ActionCode::InitObject: {
        const double count = m.toNumber(pop());
        Object *object = m.newObject();
        const size_t available = (m.m_stack.size() - m_stackBase) / 2;
        const size_t n = count > 0 ? std::min(size_t(std::min(count, 1e9)), available) : 0;
        for (size_t i = 0; i < n && !m.unwinding(); ++i) {
            const Value value = pop();
            m.setMember(object, m.toString(pop()), value);
        }
        pushValue(object);
        break;
    }
    case ActionCode::TypeOf:
        pushValue(m.typeOf(pop()));
        break;
    case ActionCode::TargetPath: {
        const Value value = pop();
        const Object *object = value.object();
        if (object && object->kind() == Object::Kind::Clip && static_cast<const ClipObject *>(object)->clip())
            pushValue(m.targetPath(static_cast<const ClipObject *>(object)->clip()));
        else
            pushValue(Value());
        break;
    }
    case ActionCode::Enumerate:
    case ActionCode::Enumerate2: {
        const Value subject = pop();
        const Value value = action.code == quint8(ActionCode::Enumerate) ? getVariable(m.toString(subject)) : subject;
        const std::vector<QString> names = m.enumerableNames(value.object());
        pushValue(Value::null());
        for (auto it = names.rbegin(); it != names.rend() && !m.unwinding(); ++it)
            pushValue(*it);
        break;
    }
    case ActionCode::Add2: {
        const Value b = pop();
        const Value a = pop();
        if (a.isNumber() && b.isNumber()) {
            pushValue(a.number() + b.number());
            break;
        }
        // Flash converts the right operand first.
        const Value pb = m.toPrimitive(b);
        const Value pa = m.toPrimitive(a);
        if (pa.isString() || pb.isString())
            pushString(m.toString(pa) + m.toString(pb));
        else
            pushValue(m.toNumber(pa) + m.toNumber(pb));
        break;
    }
    case ActionCode::Less2: {
        const Value b = pop();
        const Value a = pop();
        pushValue(lessThan(m, a, b));
        break;
    }
    case ActionCode::Greater: {
        const Value b = pop();
        const Value a = pop();
        pushValue(lessThan(m, b, a));
        break;
    }
    case ActionCode::Equals2: {
        const Value b = pop();
        const Value a = pop();
        pushValue(m.looseEquals(a, b));
        break;
    }
    case ActionCode::StrictEquals: {
        const Value b = pop();
        const Value a = pop();
        pushValue(m.strictEquals(a, b));
        break;
    }
    case ActionCode::ToNumber:
        pushValue(m.toNumber(pop()));
        break;
    case ActionCode::ToString:
        pushValue(m.toString(pop()));
        break;
    case ActionCode::PushDuplicate:
        pushValue(m.m_stack.size() > m_stackBase ? m.m_stack.back() : Value());
        break;
    case ActionCode::StackSwap: {
        const Value b = pop();
        const Value a = pop();
        pushValue(b);
        pushValue(a);
        break;
    }
    case ActionCode::GetMember: {
        const Value name = pop();
        const Value object = pop();
        if (ArrayObject *array = asArray(object.object()); array && name.isNumber() && name.number() >= 0 &&
                                                           name.number() < array->dense().size() &&
                                                           name.number() == std::trunc(name.number())) {
            pushValue(array->dense()[size_t(name.number())]);
            break;
        }
        pushValue(m.getMember(object, m.toString(name)));
        break;
    }
    case ActionCode::SetMember: {
        const Value value = pop();
        const Value name = pop();
        Object *object = pop().object();
        m.setMember(object, m.toString(name), value);
        break;
    }
    case ActionCode::Increment:
        pushValue(m.toNumber(pop()) + 1);
        break;
    case ActionCode::Decrement:
        pushValue(m.toNumber(pop()) - 1);
        break;
    case ActionCode::CallMethod:
    case ActionCode::NewMethod: {
        const Value nameValue = pop();
        const Value subject = pop();
        std::vector<Value> arguments;
        popArguments(arguments);
        const QString name = nameValue.isUndefined() ? QString() : m.toString(nameValue);
        Object *object = m.toObject(subject);
        if (!object) {
            pushValue(Value());
            break;
        }
        const bool isSuper = object->kind() == Object::Kind::Super;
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
            for (Object *current = start; current && !holder; current = current->prototype())
                if (current->properties().find(name, m.caseSensitive()))
                    holder = current;
            function = isSuper ? (start ? m.getMember(start, name) : Value()) : m.getMember(object, name);
        }
        if (action.code == quint8(ActionCode::NewMethod)) {
            pushValue(m.construct(function, arguments));
            break;
        }
        if (!isFunction(function)) {
            pushValue(Value());
            break;
        }
        auto *callee = static_cast<FunctionObject *>(function.object());
        Object *thisObject = name.isEmpty() && !isSuper ? m_target : self;
        if (callee->script)
            pushValue(m.callScript(callee, thisObject, arguments, holder));
        else
            pushValue(m.callValue(function, thisObject, arguments));
        break;
    }
    case ActionCode::InstanceOf: {
        Object *constructor = pop().object();
        const Value object = pop();
        pushValue(m.instanceOf(object, constructor));
        break;
    }
    case ActionCode::BitAnd:
        binaryInteger([](qint32 a, qint32 b) { return a & b; });
        break;
    case ActionCode::BitOr:
        binaryInteger([](qint32 a, qint32 b) { return a | b; });
        break;
    case ActionCode::BitXor:
        binaryInteger([](qint32 a, qint32 b) { return a ^ b; });
        break;
    case ActionCode::BitLShift:
        binaryInteger([](qint32 a, qint32 b) { return qint32(quint32(a) << (b & 31)); });
        break;
    case ActionCode::BitRShift:
        binaryInteger([](qint32 a, qint32 b) { return a >> (b & 31); });
        break;
    case ActionCode::BitURShift: {
        const qint32 b = m.toInt32(pop());
        const quint32 a = quint32(m.toInt32(pop()));
        pushValue(double(a >> (b & 31)));
        break;
    }
    case ActionCode::Extends: {
        Object *superclass = pop().object();
        Object *subclass = pop().object();
        if (!superclass || !subclass)
            break;
        Object *prototype = m.newObject(m.getMember(superclass, QStringLiteral("prototype")).object());
        prototype->define(QStringLiteral("__constructor__"), superclass, DontEnum);
        prototype->define(QStringLiteral("constructor"), subclass, DontEnum);
        m.setMember(subclass, QStringLiteral("prototype"), prototype);
        break;
    }
    case ActionCode::GotoFrame: {
        const quint16 frame = payload.u16();
        if (Clip *clip = targetClip())
            clip->gotoFrame(frame, false);
        break;
    }
    case ActionCode::GetUrl: {
        const QString url = payload.string();
        const QString target = payload.string();
        m.host().getUrl(url, target, UrlMethod::None, false, false);
        break;
    }
    case ActionCode::StoreRegister:
        if (Value *slot = registerSlot(payload.u8()))
            *slot = m.m_stack.size() > m_stackBase ? m.m_stack.back() : Value();
        break;
    case ActionCode::ConstantPool: {
        auto pool = std::make_shared<std::vector<QString>>();
        const quint16 count = payload.u16();
        pool->reserve(count);
        for (quint16 i = 0; i < count && !payload.failed(); ++i)
            pool->push_back(payload.string());
        m_pool = std::move(pool);
        break;
    }
    case ActionCode::WaitForFrame:
    case ActionCode::WaitForFrame2: {
        bool loaded = true;
        Clip *clip = targetClip();
        if (action.code == quint8(ActionCode::WaitForFrame)) {
            const quint16 frame = payload.u16();
            loaded = !clip || frame < clip->framesLoaded();
        } else {
            const Value frame = pop();
            const double number = m.toNumber(frame);
            loaded = !clip || std::isnan(number) || number <= clip->framesLoaded();
        }
        const quint8 skip = payload.u8();
        if (!loaded) {
            const ActionDecoder decoder(m_code, next, blockEnd);
            Action skipped;
            for (quint8 i = 0; i < skip; ++i) {
                if (decoder.decode(next, skipped) != ActionDecoder::Result::Ok)
                    break;
                next = skipped.next;
            }
        }
        break;
    }
    case ActionCode::SetTarget: {
        const QString path = payload.string();
        if (path.isEmpty())
            setTarget(nullptr, true);
        else
            setTarget(resolveClip(path), false);
        break;
    }
    case ActionCode::GotoLabel: {
        const QString label = payload.string();
        if (Clip *clip = targetClip())
            clip->gotoLabel(label, false);
        break;
    }
    case ActionCode::DefineFunction:
    case ActionCode::DefineFunction2:
        defineFunction(action, next, blockEnd, action.code == quint8(ActionCode::DefineFunction2));
        break;
    case ActionCode::Try:
    case ActionCode::With: {
        // Nested blocks nest C++ calls too, so they count against the recursion limit like calls do.
        if (m.m_depth >= m.m_recursionLimit) {
            m.abort(Status::StackOverflow);
            break;
        }
        ++m.m_depth;
        const Outcome inner =
            action.code == quint8(ActionCode::Try) ? runTry(action, next, blockEnd) : runWith(action, next, blockEnd);
        --m.m_depth;
        if (inner.kind == Outcome::Kind::JumpOut)
            next = inner.jumpTarget;
        else if (inner.kind != Outcome::Kind::Normal) {
            outcome = inner;
            return false;
        }
        break;
    }
    case ActionCode::Push:
        push(action);
        break;
    case ActionCode::Jump:
        next = action.next + payload.s16();
        break;
    case ActionCode::If: {
        const qint16 offset = payload.s16();
        if (m.toBoolean(pop()))
            next = action.next + offset;
        break;
    }
    case ActionCode::GetUrl2: {
        const quint8 flags = payload.u8();
        const QString target = m.toString(pop());
        const QString url = m.toString(pop());
        m.host().getUrl(url, target, UrlMethod(std::min(flags & 3, 2)), flags & 0x40, flags & 0x80);
        break;
    }
    case ActionCode::Call: {
        QString frame = m.toString(pop());
        Clip *clip = targetClip();
        if (const qsizetype colon = frame.lastIndexOf(QLatin1Char(':')); colon >= 0) {
            clip = resolveClip(frame.left(colon));
            frame = frame.mid(colon + 1);
        }
        if (clip)
            m.host().callFrame(clip, frame);
        break;
    }
    case ActionCode::GotoFrame2: {
        const quint8 flags = payload.u8();
        const int bias = (flags & 2) ? payload.u16() : 0;
        m.gotoFrame(targetClip(), pop(), flags & 1, bias);
        break;
    }
    default:
        // Unknown actions are skipped, as Flash does.
        ++m.m_skippedActions;
        break;
    }
    if (payload.failed())
        m.abort(Status::MalformedCode);
    return true;
}

Interpreter::Outcome Interpreter::runTry(const Action &action, qsizetype &next, qsizetype blockEnd)
{
    Machine &m = m_machine;
    PayloadReader payload(m_code, action.payload, action.next, m_version);
    const quint8 flags = payload.u8();
    const qsizetype trySize = payload.u16();
    const qsizetype catchSize = payload.u16();
    const qsizetype finallySize = payload.u16();
    const bool catchInRegister = flags & 4;
    const quint8 catchRegister = catchInRegister ? payload.u8() : 0;
    const QString catchName = catchInRegister ? QString() : payload.string();
    const qsizetype tryStart = action.next;
    const qsizetype catchStart = tryStart + trySize;
    const qsizetype finallyStart = catchStart + catchSize;
    const qsizetype after = finallyStart + finallySize;
    if (payload.failed() || after > blockEnd) {
        m.abort(Status::MalformedCode);
        return unwound();
    }
    next = after;

    const auto isThrow = [&](const Outcome &o) {
        return o.kind == Outcome::Kind::Unwind && m.m_unwind == Machine::Unwind::Throw;
    };
    Outcome outcome = execute(tryStart, catchStart);
    if (isThrow(outcome) && (flags & 1)) {
        const Value exception = m.m_exception;
        m.m_unwind = Machine::Unwind::None;
        m.m_exception = Value();
        if (catchInRegister) {
            if (Value *slot = registerSlot(catchRegister))
                *slot = exception;
        } else
            defineLocal(catchName, exception);
        outcome = execute(catchStart, finallyStart);
    }
    if ((flags & 2) && !(outcome.kind == Outcome::Kind::Unwind && m.m_unwind == Machine::Unwind::Abort)) {
        const bool pendingThrow = isThrow(outcome);
        const Value pendingException = m.m_exception;
        if (pendingThrow)
            m.m_unwind = Machine::Unwind::None;
        const Outcome finallyOutcome = execute(finallyStart, after);
        if (finallyOutcome.kind != Outcome::Kind::Normal)
            return finallyOutcome;
        if (pendingThrow) {
            m.m_unwind = Machine::Unwind::Throw;
            m.m_exception = pendingException;
        }
    }
    return outcome;
}

Interpreter::Outcome Interpreter::runWith(const Action &action, qsizetype &next, qsizetype blockEnd)
{
    Machine &m = m_machine;
    PayloadReader payload(m_code, action.payload, action.next, m_version);
    const qsizetype size = payload.u16();
    const qsizetype end = action.next + size;
    if (payload.failed() || end > blockEnd) {
        m.abort(Status::MalformedCode);
        return unwound();
    }
    next = end;
    Object *object = m.toObject(pop());
    if (!object)
        object = m.newObject();
    const std::shared_ptr<Scope> saved = m_scope;
    m_scope = std::make_shared<Scope>(Scope{Scope::Kind::With, object, saved});
    const Outcome outcome = execute(action.next, end);
    m_scope = saved;
    return outcome;
}

void Interpreter::defineFunction(const Action &action, qsizetype &next, qsizetype blockEnd, bool version2)
{
    Machine &m = m_machine;
    PayloadReader payload(m_code, action.payload, action.next, m_version);
    auto script = std::make_shared<ScriptFunction>();
    script->name = payload.string();
    const quint16 parameterCount = payload.u16();
    if (version2) {
        script->isFunction2 = true;
        script->registerCount = payload.u8();
        script->flags = payload.u16();
    }
    for (quint16 i = 0; i < parameterCount && !payload.failed(); ++i) {
        Parameter parameter;
        if (version2)
            parameter.reg = payload.u8();
        parameter.name = payload.string();
        script->parameters.push_back(std::move(parameter));
    }
    const qsizetype codeSize = payload.u16();
    if (payload.failed() || action.next + codeSize > blockEnd) {
        m.abort(Status::MalformedCode);
        return;
    }
    script->code = m_code;
    script->begin = action.next;
    script->end = action.next + codeSize;
    script->swfVersion = m_version;
    script->constantPool = m_pool;
    next = script->end;

    const QString name = script->name;
    FunctionObject *function = m.newFunction({});
    function->script = std::move(script);
    function->scope = m_scope;
    function->definingClip = m_target;
    Object *prototype = m.newObject();
    prototype->define(QStringLiteral("constructor"), function, DontEnum);
    function->define(QStringLiteral("prototype"), prototype, DontEnum);
    if (name.isEmpty())
        pushValue(function);
    else
        defineLocal(name, function);
}

Value Interpreter::lookupInScopes(const QString &name, bool *found)
{
    for (Scope *scope = m_scope.get(); scope; scope = scope->parent.get()) {
        if (!scope->object)
            continue;
        const Value value = m_machine.lookup(scope->object, name, found);
        if (*found || m_machine.unwinding())
            return value;
    }
    *found = false;
    return {};
}

Value Interpreter::getVariable(const QString &name)
{
    Machine &m = m_machine;
    // Most names are plain identifiers: one scan decides whether path syntax needs looking at.
    const bool hasPathCharacter = std::any_of(name.begin(), name.end(), [](QChar c) {
        return c == QLatin1Char(':') || c == QLatin1Char('/') || c == QLatin1Char('.');
    });
    if (hasPathCharacter) {
        if (const qsizetype colon = name.lastIndexOf(QLatin1Char(':')); colon >= 0)
            return m.getMember(resolvePath(name.left(colon)), name.mid(colon + 1));
        if (name.contains(QLatin1Char('/')))
            return resolvePath(name);
        if (const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
            dot > 0 && m_version >= 5 && name != QLatin1String(".."))
            return m.getMember(resolvePath(name.left(dot)), name.mid(dot + 1));
    }
    if (name == QLatin1String("this"))
        return m_this;
    if (m_version >= 6 && name.compare(QLatin1String("_global"), Qt::CaseInsensitive) == 0)
        return m.global();
    materializeLocal(name);
    bool found = false;
    const Value value = lookupInScopes(name, &found);
    if (found)
        return value;
    if (name.startsWith(QLatin1Char('_'))) {
        if (Clip *clip = targetClip() ? m.childOrSpecial(targetClip(), name) : nullptr;
            clip && name != QLatin1String("_name"))
            return m.clipObject(clip);
    }
    return {};
}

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
        if (scope->kind == Scope::Kind::Target || scope->kind == Scope::Kind::Global ||
            m.hasProperty(scope->object, name)) {
            m.setMember(scope->object, name, value);
            return;
        }
    }
}

void Interpreter::defineLocal(const QString &name, const Value &value)
{
    for (Scope *scope = m_scope.get(); scope; scope = scope->parent.get()) {
        if (scope->kind == Scope::Kind::Local && scope->object) {
            Property *property = scope->object->properties().find(name, m_machine.caseSensitive());
            if (!property)
                property = &scope->object->properties().insert(name);
            property->value = value;
            return;
        }
        if ((scope->kind == Scope::Kind::Target || scope->kind == Scope::Kind::Global) && scope->object) {
            m_machine.setMember(scope->object, name, value);
            return;
        }
    }
}

bool Interpreter::deleteVariable(const QString &name)
{
    materializeLocal(name);
    for (Scope *scope = m_scope.get(); scope; scope = scope->parent.get())
        if (scope->object && scope->object->properties().find(name, m_machine.caseSensitive()))
            return m_machine.deleteMember(scope->object, name);
    return false;
}

void Interpreter::materializeLocal(const QString &name)
{
    const Qt::CaseSensitivity sensitivity = m_machine.caseSensitive() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (m_lazyArguments && name.compare(QLatin1String("arguments"), sensitivity) == 0) {
        if (!m_activation->properties().find(name, m_machine.caseSensitive()))
            m_activation->define(QStringLiteral("arguments"), argumentsObject());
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
    arguments->define(QStringLiteral("callee"), m_callee, DontEnum);
    return arguments;
}

Object *Interpreter::superObject() { return m_machine.m_heap.make<SuperObject>(m_this, m_superHome); }

Value Interpreter::rootObject()
{
    Clip *clip = targetClip();
    Clip *root = clip ? m_machine.resolveTarget(clip, QStringLiteral("_root")) : m_machine.host().level(0);
    return m_machine.clipObject(root);
}

Clip *Interpreter::targetClip() const
{
    if (!m_target || m_target->kind() != Object::Kind::Clip)
        return nullptr;
    return static_cast<ClipObject *>(m_target)->clip();
}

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
        if (segment.isEmpty())
            continue;
        const ClipObject *clip = current.object() && current.object()->kind() == Object::Kind::Clip
                                     ? static_cast<const ClipObject *>(current.object())
                                     : nullptr;
        if (segment == QLatin1String("..")) {
            Clip *parent = clip && clip->clip() ? clip->clip()->parent() : nullptr;
            current = parent ? m.clipObject(parent) : nullptr;
        } else if (first) {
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
    if (!m_scopeBeforeTarget)
        m_scopeBeforeTarget = m_scope;
    if (reset) {
        m_target = m_baseTarget;
        m_scope = m_scopeBeforeTarget;
        return;
    }
    m_target = m_machine.clipObject(clip);
    m_scope = m_target ? std::make_shared<Scope>(Scope{Scope::Kind::Target, m_target, m_scopeBeforeTarget})
                       : m_scopeBeforeTarget;
}

} // namespace avm1
