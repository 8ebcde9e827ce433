#include "avm1/builtins.h"
#include "avm1/machine.h"

#include <array>

namespace avm1::builtins {

namespace {

constexpr int setNativeCategory = 4;
constexpr int objectCategory = 101;

// The version bit a leading digit of an ASSetNative name asks for: "6name" is seen from SWF 6 on.
quint16 versionFlags(QString &name)
{
    struct Prefix
    {
        const char *digits;
        quint16 flags;
    };
    static constexpr Prefix prefixes[] = {{"10", 0x4000}, {"6", 0x0080}, {"7", 0x0400}, {"8", 0x1000}, {"9", 0x2000}};
    for (const Prefix &prefix : prefixes)
        if (name.startsWith(QLatin1String(prefix.digits))) {
            name.remove(0, qsizetype(qstrlen(prefix.digits)));
            return prefix.flags;
        }
    if (name.startsWith(u'1'))
        name.remove(0, 1);
    return 0;
}

// ASSetNative(object, category, "a,b,c"[, first]): object.a = ASnative(category, first) and so on;
// ASSetNativeAccessor makes each name a property with the next two functions as getter and setter.
Value setNatives(Machine &m, Arguments args, bool accessors)
{
    if (args.size() < 3)
        return {};
    Object *object = m.toObject(args[0]);
    const int category = m.toInt32(args[1]);
    const QStringList names = m.toString(args[2]).split(u',');
    int index = args.size() > 3 ? m.toInt32(args[3]) : 0;
    if (!object)
        return {};
    for (QString name : names) {
        const quint16 flags = versionFlags(name);
        if (!accessors) {
            FunctionObject *function = m.nativeFunction(category, index++);
            if (name.isEmpty())
                continue;
            const bool had = object->properties().find(name, m.caseSensitive()) != nullptr;
            m.setMember(object, name, function);
            if (Property *property = had ? nullptr : object->properties().find(name, m.caseSensitive()))
                property->flags |= flags;
            continue;
        }
        FunctionObject *getter = m.nativeFunction(category, index++);
        FunctionObject *setter = m.nativeFunction(category, index++);
        if (name.isEmpty() || !getter)
            continue;
        Property *existing = object->properties().find(name, m.caseSensitive());
        Property &property = existing ? *existing : object->properties().insert(name);
        property.value = Value();
        property.getter = getter;
        property.setter = setter;
        property.flags = flags;
    }
    return {};
}

} // namespace

void installNativeTables(Machine &machine)
{
    Object *global = machine.global();
    Object *prototype = machine.objectPrototype();
    Object *object = machine.getMember(global, QStringLiteral("Object")).object();
    // Object's row as Flash numbered it; the functions are the ones Object already has.
    const std::array<std::pair<Object *, const char *>, 10> objectRow = {{
        {prototype, "watch"},
        {prototype, "unwatch"},
        {prototype, "addProperty"},
        {prototype, "valueOf"},
        {prototype, "toString"},
        {prototype, "hasOwnProperty"},
        {prototype, "isPrototypeOf"},
        {prototype, "propertyIsEnumerable"},
        {object, "registerClass"},
        {global, "Object"},
    }};
    std::vector<NativeFunction> objectNatives;
    for (const auto &[owner, name] : objectRow) {
        const Property *property = owner ? owner->properties().find(QLatin1String(name), true) : nullptr;
        FunctionObject *function = property ? asFunction(property->value.object()) : nullptr;
        objectNatives.push_back(function ? function->native : NativeFunction());
    }
    machine.defineNativeTable(objectCategory,
                              [objectNatives](Machine &m, Object *self, Arguments args, int index) -> Value {
                                  if (index < 0 || size_t(index) >= objectNatives.size() || !objectNatives[index])
                                      return {};
                                  return objectNatives[size_t(index)](m, self, args);
                              });
    machine.defineNativeTable(setNativeCategory, [](Machine &m, Object *, Arguments args, int index) -> Value {
        return index == 0 || index == 1 ? setNatives(m, args, index == 1) : Value();
    });

    machine.global()->define(
        QStringLiteral("ASnative"), machine.newFunction([](Machine &m, Object *, Arguments args) -> Value {
            if (args.size() != 2)
                return {};
            const int category = int(toUint32(m.toNumber(args[0])));
            const int index = int(toUint32(m.toNumber(args[1])));
            if (FunctionObject *function = m.nativeFunction(category, index))
                return function;
            // A table of Flash's that this machine does not have: another engine plays the movie.
            m.host().reachedUnsupported(QStringLiteral("ASnative(%1, %2)").arg(category).arg(index));
            return {};
        }),
        DontEnum);
    global->define(QStringLiteral("ASSetNative"), machine.nativeFunction(setNativeCategory, 0), DontEnum);
    global->define(QStringLiteral("ASSetNativeAccessor"), machine.nativeFunction(setNativeCategory, 1), DontEnum);
}

} // namespace avm1::builtins
