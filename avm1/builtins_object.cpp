/*
 * Sets up the Object and Function classes, whose prototypes the machine already holds, and the
 * global ASSetPropFlags. Most methods work on the receiver's own property table, its watcher list
 * or its prototype link, and answer false when the receiver or an argument does not fit.
 * ASSetPropFlags is also used from C++ to hide Object.prototype's methods once they are defined.
 * Function's call and apply only rearrange their arguments and hand the call to the machine.
 */
#include "avm1/builtins.h"
#include "avm1/machine.h"

namespace avm1::builtins {

namespace {

// ASSetPropFlags(object, names, set, clear): names are a comma list, an array, or null for all.
Value setPropertyFlags(Machine &m, Object *, Arguments args)
{
    Object *object = argument(args, 0).object();
    if (!object)
        return {};
    const Value names = argument(args, 1);
    const auto setFlags = quint16(m.toInt32(argument(args, 2)));
    const auto clearFlags = quint16(m.toInt32(argument(args, 3)));
    // Clearing comes before setting, so a bit named in both ends up set: flags 3 with set 1 and
    // clear 3 become 1.
    const auto apply = [&](Property &property) { property.flags = quint16((property.flags & ~clearFlags) | setFlags); };
    if (names.isNull()) {
        object->properties().forEachMutable(apply);
        return {};
    }
    QStringList list;
    if (ArrayObject *array = asArray(names.object())) {
        // Each element costs a step, so a huge length cannot keep the loop going once the machine
        // refuses; the names gathered by then are still applied. The length is read anew each time
        // because toString may run script code.
        for (quint32 i = 0; i < array->length() && m.chargeSteps(1); ++i)
            list << m.toString(array->element(i));
    } else
        list = m.toString(names).split(QLatin1Char(','));
    // Names without an own property are skipped, and none are trimmed: "a, b" looks for " b" with
    // its space.
    for (const QString &name : std::as_const(list))
        if (Property *property = object->properties().find(name, m.caseSensitive()))
            apply(*property);
    return {};
}

} // namespace

void installObject(Machine &machine)
{
    Object *prototype = machine.objectPrototype();
    // Calling Object(x) and new Object(x) do the same: x converted to an object, or a fresh empty
    // object where there is no such conversion, as for null.
    FunctionObject *object = machine.newClass(
        prototype,
        [](Machine &m, Object *, Arguments args) -> Value {
            Object *converted = m.toObject(argument(args, 0));
            return converted ? converted : m.newObject();
        },
        [](Machine &m, Object *, Arguments args) -> Value {
            Object *converted = m.toObject(argument(args, 0));
            return converted ? converted : m.newObject();
        });
    machine.global()->define(QStringLiteral("Object"), object, DontEnum);

    machine.defineMethod(prototype, QStringLiteral("toString"), [](Machine &, Object *self, Arguments) -> Value {
        if (self && self->kind() == Object::Kind::Function)
            return QStringLiteral("[type Function]");
        return QStringLiteral("[object Object]");
    });
    machine.defineMethod(prototype, QStringLiteral("toLocaleString"),
                         [](Machine &, Object *, Arguments) -> Value { return QStringLiteral("[object Object]"); });
    // A clip gone from the stage is no value any more.
    machine.defineMethod(prototype, QStringLiteral("valueOf"), [](Machine &, Object *self, Arguments) -> Value {
        if (self && self->kind() == Object::Kind::Clip && !static_cast<ClipObject *>(self)->clip())
            return Value::null();
        return self;
    });
    machine.defineMethod(
        prototype, QStringLiteral("hasOwnProperty"), [](Machine &m, Object *self, Arguments args) -> Value {
            if (!self)
                return false;
            const QString name = m.toString(argument(args, 0));
            // Every object's link to its prototype is a property of its own.
            const Qt::CaseSensitivity sensitivity = m.caseSensitive() ? Qt::CaseSensitive : Qt::CaseInsensitive;
            // Answered here because the prototype link is held by the object itself, not in its
            // property table. An object without a prototype goes on to the ordinary lookup.
            if (self->prototype() && name.compare(QLatin1String("__proto__"), sensitivity) == 0)
                return true;
            // Dense elements are stored outside the property table and need their own test. With
            // three of them "1" is found here, while "5" goes on to the table below.
            if (ArrayObject *array = asArray(self)) {
                quint32 index = 0;
                if (parseArrayIndex(name, &index) && index < array->dense().size())
                    return true;
            }
            return self->properties().find(name, m.caseSensitive()) != nullptr;
        });
    machine.defineMethod(
        prototype, QStringLiteral("isPropertyEnumerable"), [](Machine &m, Object *self, Arguments args) -> Value {
            // Looks only at the receiver's own table, so an inherited name gives false.
            const Property *property =
                self ? self->properties().find(m.toString(argument(args, 0)), m.caseSensitive()) : nullptr;
            return property && !(property->flags & DontEnum);
        });
    machine.defineMethod(prototype, QStringLiteral("isPrototypeOf"),
                         [](Machine &, Object *self, Arguments args) -> Value {
                             Object *current = argument(args, 0).object();
                             // Scripts can change prototype links and close them into a ring,
                             // which the limit of 256 hops gets out of. The step comes before the
                             // comparison, so an object is not reported as its own prototype
                             // merely for being the argument.
                             for (int hops = 0; current && hops < 256; ++hops) {
                                 current = current->prototype();
                                 if (current == self)
                                     return true;
                             }
                             return false;
                         });
    machine.defineMethod(prototype, QStringLiteral("addProperty"),
                         [](Machine &m, Object *self, Arguments args) -> Value {
                             const QString name = m.toString(argument(args, 0));
                             Object *getter = argument(args, 1).object();
                             Object *setter = argument(args, 2).object();
                             // A getter is required and must be a function. The setter may be left
                             // out, but an object that is no function is refused below, before
                             // anything has been changed.
                             if (!self || name.isEmpty() || !getter || getter->kind() != Object::Kind::Function)
                                 return false;
                             if (setter && setter->kind() != Object::Kind::Function)
                                 return false;
                             // An existing property becomes an accessor in place and keeps its
                             // flags; its old value is dropped.
                             Property *property = self->properties().find(name, m.caseSensitive());
                             if (!property)
                                 property = &self->properties().insert(name);
                             property->value = Value();
                             property->getter = getter;
                             property->setter = setter;
                             return true;
                         });
    machine.defineMethod(prototype, QStringLiteral("watch"), [](Machine &m, Object *self, Arguments args) -> Value {
        const QString name = m.toString(argument(args, 0));
        Object *callback = argument(args, 1).object();
        if (!self || !callback || callback->kind() != Object::Kind::Function)
            return false;
        // Watching a name again replaces the callback and user data, so an object has at most one
        // watcher for a name. That is why unwatch can stop after erasing the first match.
        for (Watcher &watcher : self->watchers())
            if (watcher.name == name) {
                watcher.callback = callback;
                watcher.userData = argument(args, 2);
                return true;
            }
        self->watchers().push_back(Watcher{name, callback, argument(args, 2)});
        return true;
    });
    machine.defineMethod(prototype, QStringLiteral("unwatch"), [](Machine &m, Object *self, Arguments args) -> Value {
        const QString name = m.toString(argument(args, 0));
        if (!self)
            return false;
        auto &watchers = self->watchers();
        const auto found =
            std::find_if(watchers.begin(), watchers.end(), [&](const Watcher &w) { return w.name == name; });
        if (found == watchers.end())
            return false;
        watchers.erase(found);
        return true;
    });
    machine.defineMethod(object, QStringLiteral("registerClass"), [](Machine &m, Object *, Arguments args) -> Value {
        // Fewer than two arguments are refused, but a null as second argument is passed on, so the
        // host has to accept a null constructor.
        if (args.size() < 2)
            return false;
        Object *constructor = argument(args, 1).object();
        return m.host().registerClass(m.toString(argument(args, 0)), constructor);
    });
    // The direct call that follows passes null for the names, which covers just the properties
    // present at that moment. Methods added to the prototype after it would not get the flag, so
    // new ones belong above.
    machine.global()->define(QStringLiteral("ASSetPropFlags"), machine.newFunction(setPropertyFlags), DontEnum);
    // The prototype's own built-ins stay out of for..in.
    setPropertyFlags(machine, nullptr, std::array<Value, 4>{prototype, Value::null(), 1, 0});
}

void installFunction(Machine &machine)
{
    Object *prototype = machine.functionPrototype();
    // The arguments are ignored: no source text is compiled, and the result is a function without
    // native code behind it.
    FunctionObject *function =
        machine.newClass(prototype, [](Machine &m, Object *, Arguments) -> Value { return m.newFunction({}); });
    machine.global()->define(QStringLiteral("Function"), function, DontEnum);
    machine.defineMethod(prototype, QStringLiteral("call"), [](Machine &m, Object *self, Arguments args) -> Value {
        // The first argument becomes the receiver and the others move up: f.call(o, 1, 2) calls f
        // on o with 1 and 2. The empty case is kept apart because subspan(1) needs at least one
        // element.
        const Arguments rest = args.empty() ? args : args.subspan(1);
        return m.callValue(self, argument(args, 0), rest);
    });
    machine.defineMethod(prototype, QStringLiteral("apply"), [](Machine &m, Object *self, Arguments args) -> Value {
        std::vector<Value> list;
        // A second argument that is no array is not an error; the function is then called with no
        // arguments.
        if (ArrayObject *array = asArray(argument(args, 1).object())) {
            // The whole length is charged before copying, so an enormous array is turned down
            // before the list grows, and the function is not called at all.
            if (!m.chargeSteps(array->length()))
                return {};
            for (quint32 i = 0; i < array->length(); ++i)
                list.push_back(array->element(i));
        }
        return m.callValue(self, argument(args, 0), list);
    });
}

} // namespace avm1::builtins
