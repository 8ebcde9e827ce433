/*
 * Shared helpers with which the other built-ins put classes, broadcasters, accessors and packages
 * into the machine's global object. A broadcaster is an object with a _listeners array:
 * newBroadcaster creates the array, and the methods from defineListenerMethods edit it or call its
 * members. Those methods do nothing when the array is missing, so it has to exist before listeners
 * are added.
 */
#include "avm1/machine.h"
#include "playback/builtins.h"

#include <algorithm>

namespace playback::builtins {

namespace {

// A global broadcaster is looked up by name each time, as the broadcasts that reach its listeners
// are; without a name the broadcaster is the object called.
void listen(Machine &machine, const QString &broadcaster, Object *self, Object *listener, bool add)
{
    Object *owner = broadcaster.isEmpty() ? self : machine.getMember(machine.global(), broadcaster).object();
    if (!owner || !listener)
        return;
    Object *held = machine.getMember(owner, QStringLiteral("_listeners")).object();
    if (!held || held->kind() != Object::Kind::Array)
        return;
    auto *list = static_cast<avm1::ArrayObject *>(held);
    std::vector<Value> &items = list->dense();
    // Listeners are matched by object identity, so adding one twice keeps a single entry and
    // removing an unknown one changes nothing.
    const auto found =
        std::find_if(items.begin(), items.end(), [listener](const Value &item) { return item.object() == listener; });
    if (add && found == items.end())
        list->push(listener);
    else if (!add && found != items.end())
        list->assign([&] {
            // The iterator belongs to the original list, so its offset is applied to the copy:
            // removing B from A, B, C erases offset 1.
            std::vector<Value> rest = items;
            rest.erase(rest.begin() + (found - items.begin()));
            return rest;
        }());
}

} // namespace

Object *defineClass(Machine &machine, const QString &name, avm1::NativeFunction constructor)
{
    // A class given no constructor still needs something callable, so it gets one that does
    // nothing.
    if (!constructor)
        constructor = [](Machine &, Object *, Arguments) { return Value(); };
    Object *prototype = machine.newObject();
    machine.global()->define(name, machine.newClass(prototype, std::move(constructor)), avm1::PropertyFlag::DontEnum);
    return prototype;
}

Object *newBroadcaster(Machine &machine, const QString &name)
{
    Object *object = machine.newObject();
    object->define(QStringLiteral("_listeners"), machine.newArray(), avm1::PropertyFlag::DontEnum);
    machine.global()->define(name, object, avm1::PropertyFlag::DontEnum);
    return object;
}

// The property is hidden from for..in and cannot be deleted. Without a set function, no setter is
// stored.
void defineAccessor(Machine &machine, Object *object, const QString &name, avm1::NativeFunction get,
                    avm1::NativeFunction set)
{
    avm1::Property &property = object->properties().insert(name);
    property.flags = avm1::PropertyFlag::DontEnum | avm1::PropertyFlag::DontDelete;
    property.getter = machine.newFunction(std::move(get));
    if (set)
        property.setter = machine.newFunction(std::move(set));
}

// Finds or creates the package, so several installers can name the same one and add to a single
// object. The version flag goes on the outer flash object, not on the package.
Object *flashPackage(Machine &machine, const QString &name)
{
    // Flash's bit for "from SWF 8 on", as ASSetPropFlags sets it.
    constexpr quint16 fromVersion8 = 0x1000;
    Object *flash = nullptr;
    if (const avm1::Property *found = machine.global()->properties().find(QStringLiteral("flash"), true))
        flash = found->value.object();
    if (!flash) {
        flash = machine.newObject();
        machine.global()->define(QStringLiteral("flash"), flash, avm1::PropertyFlag::DontEnum | fromVersion8);
    }
    if (const avm1::Property *found = flash->properties().find(name, true); found && found->value.object())
        return found->value.object();
    Object *package = machine.newObject();
    flash->define(name, package, avm1::PropertyFlag::DontEnum);
    return package;
}

void defineListenerMethods(Machine &machine, Object *broadcaster, const QString &name)
{
    // The name is captured by value because the method outlives this call. The result is true even
    // when nothing was added.
    machine.defineMethod(broadcaster, QStringLiteral("addListener"), [name](Machine &m, Object *self, Arguments a) {
        listen(m, name, self, argument(a, 0).object(), true);
        return Value(true);
    });
    machine.defineMethod(broadcaster, QStringLiteral("removeListener"), [name](Machine &m, Object *self, Arguments a) {
        listen(m, name, self, argument(a, 0).object(), false);
        return Value(true);
    });
    // Calls the named method of each listener with the arguments that follow the name.
    machine.defineMethod(broadcaster, QStringLiteral("broadcastMessage"), [](Machine &m, Object *self, Arguments a) {
        Object *held = self && !a.empty() ? m.getMember(self, QStringLiteral("_listeners")).object() : nullptr;
        if (!held || held->kind() != Object::Kind::Array)
            return Value();
        const QString method = m.toString(a[0]);
        // A copy is walked because a listener may add or remove listeners while it runs. One
        // removed during the broadcast is still called, and one added waits for the next.
        const std::vector<Value> listeners = static_cast<avm1::ArrayObject *>(held)->dense();
        for (const Value &listener : listeners) {
            // Unwinding is tested before each call, so once a listener sets it off the remaining
            // ones are skipped.
            if (listener.object() && !m.unwinding())
                m.callMethod(listener.object(), method, a.subspan(1));
        }
        return Value();
    });
}

} // namespace playback::builtins
