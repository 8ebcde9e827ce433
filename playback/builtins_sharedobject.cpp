#include "avm1/machine.h"
#include "playback/builtins.h"

#include <QHash>
#include <QSet>

#include <memory>

namespace playback::builtins {

namespace {

using avm1::ArrayObject;

// The bytes a value takes in a local shared object's AMF0 file; an object met again is a 3-byte reference.
qint64 encodedSize(Machine &m, const Value &value, QSet<Object *> &seen);

qint64 membersSize(Machine &m, Object *object, QSet<Object *> &seen)
{
    qint64 size = 0;
    for (const QString &name : m.enumerableNames(object)) {
        if (m.unwinding() || !m.chargeSteps(1))
            break;
        size += 2 + name.toUtf8().size() + encodedSize(m, m.getMember(object, name), seen);
    }
    return size;
}

qint64 encodedSize(Machine &m, const Value &value, QSet<Object *> &seen)
{
    switch (value.type()) {
    case avm1::Type::Undefined:
    case avm1::Type::Null:
        return 1;
    case avm1::Type::Boolean:
        return 2;
    case avm1::Type::Number:
        return 9;
    case avm1::Type::String: {
        const qint64 bytes = value.string().toUtf8().size();
        return bytes > 0xffff ? 5 + bytes : 3 + bytes;
    }
    case avm1::Type::Object:
        break;
    }
    Object *object = value.object();
    if (object->kind() == Object::Kind::Function)
        return 0;
    if (seen.contains(object))
        return 3;
    seen.insert(object);
    // An array is written with its length ahead of its members; both end with the 3-byte end mark.
    const qint64 head = asArray(object) ? 5 : 1;
    return head + membersSize(m, object, seen) + 3;
}

// Flash refuses names with these characters.
bool validName(const QString &name)
{
    static const QString refused = QStringLiteral("~%&\\;:\"',<>?# ");
    if (name.isEmpty())
        return false;
    for (QChar c : name)
        if (refused.contains(c))
            return false;
    return true;
}

} // namespace

// Local shared objects live for the play only: the engine writes nothing to disk, so flush() has
// nothing to wait for and succeeds, and getLocal finds again what this play stored.
void installSharedObject(Machine &machine)
{
    Object *prototype = defineClass(machine, QStringLiteral("SharedObject"));
    Object *sharedObject = machine.getMember(machine.global(), QStringLiteral("SharedObject")).object();
    auto opened = std::make_shared<QHash<QString, Object *>>();
    machine.defineMethod(
        sharedObject, QStringLiteral("getLocal"), [prototype, opened](Machine &m, Object *, Arguments a) {
            const QString name = m.toString(argument(a, 0));
            if (a.empty() || !validName(name))
                return Value::null();
            const QString key = (a.size() > 1 && !a[1].isNullish() ? m.toString(a[1]) : QString()) + u'\n' + name;
            if (Object *existing = opened->value(key))
                return Value(existing);
            Object *object = m.newObject(prototype);
            object->define(QStringLiteral("data"), m.newObject(), avm1::PropertyFlag::DontDelete);
            m.keepAlive(object);
            opened->insert(key, object);
            return Value(object);
        });
    machine.defineMethod(prototype, QStringLiteral("flush"),
                         [](Machine &, Object *, Arguments) { return Value(true); });
    machine.defineMethod(prototype, QStringLiteral("clear"), [](Machine &m, Object *self, Arguments) {
        if (Object *data = self ? m.getMember(self, QStringLiteral("data")).object() : nullptr)
            for (const QString &name : m.enumerableNames(data))
                m.deleteMember(data, name);
        return Value();
    });
    machine.defineMethod(prototype, QStringLiteral("getSize"), [](Machine &m, Object *self, Arguments) {
        Object *data = self ? m.getMember(self, QStringLiteral("data")).object() : nullptr;
        QSet<Object *> seen;
        return data ? Value(double(membersSize(m, data, seen))) : Value(0);
    });
}

} // namespace playback::builtins
