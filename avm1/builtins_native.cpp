/*
 * Gives scripts access to native functions by category and index, the way Flash numbered them.
 * ASnative looks up one function, while ASSetNative and ASSetNativeAccessor, themselves entries of
 * a table, attach a run of them to an object by name. The tables for Object and Date are built
 * from functions already present on those classes, so the classes have to be installed before
 * installNativeTables runs. Where a known function is not available, the host is told so.
 */
#include "avm1/builtins.h"
#include "avm1/machine.h"

#include <initializer_list>
#include <map>

namespace avm1::builtins {

namespace {

// ASnative(4, 0) is ASSetNative and ASnative(4, 1) is ASSetNativeAccessor; the globals of those
// names are taken from this category.
constexpr int setNativeCategory = 4;
constexpr int objectCategory = 101;
constexpr int dateCategory = 103;

// The version bit a leading digit of an ASSetNative name asks for: "6name" is seen from SWF 6 on.
quint16 versionFlags(QString &name)
{
    struct Prefix
    {
        const char *digits;
        quint16 flags;
    };
    // "10" must be matched before the lone "1" below, or "10name" would lose only its first digit.
    // Only one prefix is removed, in the caller's string: "6name" becomes "name" with 0x0080, and
    // "67x" becomes "7x".
    static constexpr Prefix prefixes[] = {{"10", 0x4000}, {"6", 0x0080}, {"7", 0x0400}, {"8", 0x1000}, {"9", 0x2000}};
    for (const Prefix &prefix : prefixes)
        if (name.startsWith(QLatin1String(prefix.digits))) {
            name.remove(0, qsizetype(qstrlen(prefix.digits)));
            return prefix.flags;
        }
    // A leading 1 is dropped but asks for no flag.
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
    // The index moves on for empty names too, so they serve to skip entries: "a,,c" from 0 gives a
    // function 0 and c function 2. With accessors each name uses two, so a takes 0 and 1 and c
    // takes 4 and 5.
    int index = args.size() > 3 ? m.toInt32(args[3]) : 0;
    if (!object)
        return {};
    // Copied on purpose, since versionFlags strips the prefix from it.
    for (QString name : names) {
        const quint16 flags = versionFlags(name);
        if (!accessors) {
            FunctionObject *function = m.nativeFunction(category, index++);
            if (name.isEmpty())
                continue;
            // Version flags go only to a property this call creates; one that was there keeps its
            // flags. It is looked up again after setMember, which need not have left an own
            // property behind.
            const bool had = object->properties().find(name, m.caseSensitive()) != nullptr;
            m.setMember(object, name, function);
            if (Property *property = had ? nullptr : object->properties().find(name, m.caseSensitive()))
                property->flags |= flags;
            continue;
        }
        FunctionObject *getter = m.nativeFunction(category, index++);
        FunctionObject *setter = m.nativeFunction(category, index++);
        // Tested only after both lookups, so that a skipped name still uses up its pair. A missing
        // setter does not stop the property.
        if (name.isEmpty() || !getter)
            continue;
        // An existing property is turned into an accessor in place. Its flags are replaced here,
        // not added to, so a name without a version prefix ends up with none.
        Property *existing = object->properties().find(name, m.caseSensitive());
        Property &property = existing ? *existing : object->properties().insert(name);
        property.value = Value();
        property.getter = getter;
        property.setter = setter;
        property.flags = flags;
    }
    return {};
}

// A table of functions the built-ins already have, found where scripts find them: rows by index.
// An index Flash numbered but this machine lacks the function of hands the movie over; any other
// gives undefined, as Flash's did.
struct NamedNative
{
    int index;
    // May be null, when the class or its prototype was not found; the row then counts as one
    // without a function.
    Object *owner;
    const char *name;
};

NativeTable namedTable(int category, std::initializer_list<NamedNative> rows)
{
    // The native code is copied now, so a script that later replaces a method such as
    // Object.prototype.toString does not change the table. A row whose function is not found keeps
    // an empty entry, which tells it from an index with no row at all.
    std::map<int, NativeFunction> functions;
    for (const NamedNative &row : rows) {
        const Property *property = row.owner ? row.owner->properties().find(QLatin1String(row.name), true) : nullptr;
        FunctionObject *function = property ? asFunction(property->value.object()) : nullptr;
        functions[row.index] = function ? function->native : NativeFunction();
    }
    return [category, functions = std::move(functions)](Machine &m, Object *self, Arguments args, int index) -> Value {
        const auto found = functions.find(index);
        if (found == functions.end())
            return {};
        if (!found->second) {
            m.host().reachedUnsupported(QStringLiteral("ASnative(%1, %2)").arg(category).arg(index));
            return {};
        }
        return found->second(m, self, args);
    };
}

} // namespace

void installNativeTables(Machine &machine)
{
    Object *global = machine.global();
    Object *prototype = machine.objectPrototype();
    Object *object = machine.getMember(global, QStringLiteral("Object")).object();
    // clang-format off
    // Object's row as Flash numbered it.
    machine.defineNativeTable(objectCategory, namedTable(objectCategory, {
        {0, prototype, "watch"}, {1, prototype, "unwatch"}, {2, prototype, "addProperty"},
        {3, prototype, "valueOf"}, {4, prototype, "toString"}, {5, prototype, "hasOwnProperty"},
        {6, prototype, "isPrototypeOf"}, {7, prototype, "isPropertyEnumerable"}, {8, object, "registerClass"},
        {9, global, "Object"},
    }));
    // Date's: the local getters and setters, their UTC forms 128 further on, the class and Date.UTC.
    Object *date = machine.getMember(global, QStringLiteral("Date")).object();
    // Without a Date class this is null, and namedTable copes with that row by row.
    Object *dates = date ? machine.getMember(date, QStringLiteral("prototype")).object() : nullptr;
    machine.defineNativeTable(dateCategory, namedTable(dateCategory, {
        {0, dates, "getFullYear"}, {1, dates, "getYear"}, {2, dates, "getMonth"}, {3, dates, "getDate"},
        {4, dates, "getDay"}, {5, dates, "getHours"}, {6, dates, "getMinutes"}, {7, dates, "getSeconds"},
        {8, dates, "getMilliseconds"}, {9, dates, "setFullYear"}, {10, dates, "setMonth"},
        {11, dates, "setDate"}, {12, dates, "setHours"}, {13, dates, "setMinutes"}, {14, dates, "setSeconds"},
        {15, dates, "setMilliseconds"}, {16, dates, "getTime"}, {17, dates, "setTime"},
        {18, dates, "getTimezoneOffset"}, {19, dates, "toString"}, {20, dates, "setYear"},
        {128, dates, "getUTCFullYear"}, {129, dates, "getUTCYear"}, {130, dates, "getUTCMonth"},
        {131, dates, "getUTCDate"}, {132, dates, "getUTCDay"}, {133, dates, "getUTCHours"},
        {134, dates, "getUTCMinutes"}, {135, dates, "getUTCSeconds"}, {136, dates, "getUTCMilliseconds"},
        {137, dates, "setUTCFullYear"}, {138, dates, "setUTCMonth"}, {139, dates, "setUTCDate"},
        {140, dates, "setUTCHours"}, {141, dates, "setUTCMinutes"}, {142, dates, "setUTCSeconds"},
        {143, dates, "setUTCMilliseconds"}, {256, global, "Date"}, {257, date, "UTC"},
    }));
    // clang-format on
    machine.defineNativeTable(setNativeCategory, [](Machine &m, Object *, Arguments args, int index) -> Value {
        return index == 0 || index == 1 ? setNatives(m, args, index == 1) : Value();
    });

    machine.global()->define(
        QStringLiteral("ASnative"), machine.newFunction([](Machine &m, Object *, Arguments args) -> Value {
            // Exactly two arguments are required; with more or fewer the result is undefined and
            // the host is not told.
            if (args.size() != 2)
                return {};
            const int category = int(toUint32(m.toNumber(args[0])));
            const int index = int(toUint32(m.toNumber(args[1])));
            // This reports a failed lookup at once, whereas an empty row in a named table is
            // reported when its function is called.
            if (FunctionObject *function = m.nativeFunction(category, index))
                return function;
            // A table of Flash's that this machine does not have: another engine plays the movie.
            m.host().reachedUnsupported(QStringLiteral("ASnative(%1, %2)").arg(category).arg(index));
            return {};
        }),
        DontEnum);
    // These lookups need the category 4 table, so they come after its definition above.
    global->define(QStringLiteral("ASSetNative"), machine.nativeFunction(setNativeCategory, 0), DontEnum);
    global->define(QStringLiteral("ASSetNativeAccessor"), machine.nativeFunction(setNativeCategory, 1), DontEnum);
}

} // namespace avm1::builtins
