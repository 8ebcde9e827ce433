#pragma once

#include "avm1/value.h"

#include <QByteArray>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

namespace avm1 {

class Clip;
class Machine;
class Object;

// ASSetPropFlags bits; the higher ones hide a property from movies older than a version.
enum PropertyFlag : quint16 { DontEnum = 1, DontDelete = 2, ReadOnly = 4, FromSwf6 = 0x0080 };

// True when the property's flags hide it from scripts of that SWF version.
bool hiddenFromVersion(quint16 flags, int swfVersion);

struct Property
{
    QString name;
    Value value;
    // addProperty: a getter (and an optional setter) replace the stored value.
    Object *getter = nullptr;
    Object *setter = nullptr;
    quint16 flags = 0;
    bool live = true;
    int nextSameFold = -1;
};

// Properties in insertion order, found case-sensitively or not without building a folded copy of the name.
class PropertyMap final
{
public:
    Property *find(const QString &name, bool caseSensitive);
    Property &insert(const QString &name);
    bool remove(const QString &name, bool caseSensitive);
    template <typename Visit> void forEach(Visit visit) const
    {
        for (const Property &property : m_entries)
            if (property.live)
                visit(property);
    }
    template <typename Visit> void forEachMutable(Visit visit)
    {
        for (Property &property : m_entries)
            if (property.live)
                visit(property);
    }
    qsizetype size() const { return qsizetype(m_entries.size()) - m_dead; }

private:
    struct FoldHash
    {
        size_t operator()(const QString &key) const;
    };
    struct FoldEqual
    {
        bool operator()(const QString &a, const QString &b) const;
    };
    void compact();

    std::vector<Property> m_entries;
    std::unordered_map<QString, int, FoldHash, FoldEqual> m_heads;
    int m_dead = 0;
};

// A watch() callback on one property.
struct Watcher
{
    QString name;
    Object *callback = nullptr;
    Value userData;
};

class Object
{
public:
    enum class Kind : quint8 { Plain, Function, Array, Clip, Super, Boolean, Number, String, Date };

    explicit Object(Object *prototype, Kind kind = Kind::Plain) : m_prototype(prototype), m_kind(kind) {}
    virtual ~Object() = default;
    Q_DISABLE_COPY_MOVE(Object)

    Kind kind() const { return m_kind; }
    Object *prototype() const { return m_prototype; }
    void setPrototype(Object *prototype) { m_prototype = prototype; }

    PropertyMap &properties() { return m_properties; }
    const PropertyMap &properties() const { return m_properties; }
    // Stores a plain value, replacing a getter/setter pair of the same name.
    void define(const QString &name, const Value &value, quint16 flags = 0);

    // The wrapped primitive of Boolean, Number, String and Date objects.
    const Value &primitive() const { return m_primitive; }
    void setPrimitive(const Value &value) { m_primitive = value; }

    std::vector<Watcher> &watchers() { return m_watchers; }
    std::vector<Object *> &interfaces() { return m_interfaces; }

    // The garbage collector's walk: every object this one keeps alive.
    virtual void visitReferences(const std::function<void(Object *)> &visit) const;
    // Memory a host's object holds besides its properties (a bitmap's pixels), counted against the budget.
    virtual qsizetype heldBytes() const { return 0; }

private:
    friend class Heap;
    Object *m_prototype = nullptr;
    PropertyMap m_properties;
    Value m_primitive;
    std::vector<Watcher> m_watchers;
    std::vector<Object *> m_interfaces;
    Kind m_kind = Kind::Plain;
    bool m_marked = false;
};

// Dense elements with a length; indices far past the end live as ordinary properties.
class ArrayObject final : public Object
{
public:
    explicit ArrayObject(Object *prototype) : Object(prototype, Kind::Array) {}

    // Flash keeps the length as a 32-bit integer that wraps: a[2147483647] = x makes it -2147483648.
    // length() is what the methods walk, never below 0.
    qint32 scriptLength() const { return m_length; }
    quint32 length() const { return m_length < 0 ? 0 : quint32(m_length); }
    // A shorter length deletes the elements past it.
    void setLength(qint32 length);
    Value element(quint32 index);
    // Below 2^31, as parseArrayIndex gives.
    void setElement(quint32 index, const Value &value);
    // A member named as element `index` (lengthIndex) was set: the length reaches past it.
    void growFor(qint32 index);
    void push(const Value &value) { setElement(length(), value); }
    std::vector<Value> &dense() { return m_elements; }
    const std::vector<Value> &elements() const { return m_elements; }
    // Replaces every element (the native methods build their results this way).
    void assign(std::vector<Value> elements);

    void visitReferences(const std::function<void(Object *)> &visit) const override;

private:
    std::vector<Value> m_elements;
    qint32 m_length = 0;
};

// A display object's script side: its timeline variables; the clip itself belongs to the host.
class ClipObject final : public Object
{
public:
    ClipObject(Object *prototype, Clip *clip) : Object(prototype, Kind::Clip), m_clip(clip) {}
    Clip *clip() const { return m_clip; }
    void detach() { m_clip = nullptr; }

private:
    Clip *m_clip = nullptr;
};

// The scope chain: innermost first. Frames capture it when they define a function.
struct Scope
{
    enum class Kind : quint8 { Global, Target, Local, With };
    Kind kind = Kind::Global;
    Object *object = nullptr;
    std::shared_ptr<Scope> parent;
};

using Arguments = std::span<const Value>;
using NativeFunction = std::function<Value(Machine &machine, Object *thisObject, Arguments arguments)>;
// One of Flash's numbered tables of native functions, called with the function's index in it.
using NativeTable = std::function<Value(Machine &machine, Object *thisObject, Arguments arguments, int index)>;

// DefineFunction2 flags.
enum FunctionFlag : quint16 {
    PreloadThis = 0x0001,
    SuppressThis = 0x0002,
    PreloadArguments = 0x0004,
    SuppressArguments = 0x0008,
    PreloadSuper = 0x0010,
    SuppressSuper = 0x0020,
    PreloadRoot = 0x0040,
    PreloadParent = 0x0080,
    PreloadGlobal = 0x0100,
};

struct Parameter
{
    QString name;
    quint8 reg = 0;
};

struct ScriptFunction
{
    QByteArray code;
    qsizetype begin = 0;
    qsizetype end = 0;
    QString name;
    std::vector<Parameter> parameters;
    quint16 flags = 0;
    quint8 registerCount = 0;
    bool isFunction2 = false;
    int swfVersion = 0;
    std::shared_ptr<const std::vector<QString>> constantPool;
};

class FunctionObject final : public Object
{
public:
    explicit FunctionObject(Object *prototype) : Object(prototype, Kind::Function) {}

    NativeFunction native;
    // A native that builds its own instance on `new` (Array, Date, the wrappers); otherwise `new` makes a plain object.
    NativeFunction nativeConstructor;
    std::shared_ptr<const ScriptFunction> script;
    std::shared_ptr<Scope> scope;
    // The timeline the function was defined on: its calls target it.
    Object *definingClip = nullptr;

    void visitReferences(const std::function<void(Object *)> &visit) const override;
};

// `super` inside a method: lookups start at `base`, calls keep `self` as this.
class SuperObject final : public Object
{
public:
    SuperObject(Object *self, Object *base) : Object(nullptr, Kind::Super), m_self(self), m_base(base) {}
    Object *self() const { return m_self; }
    Object *base() const { return m_base; }
    void visitReferences(const std::function<void(Object *)> &visit) const override;

private:
    Object *m_self = nullptr;
    Object *m_base = nullptr;
};

// Owns every object; mark and sweep from the roots the machine names.
class Heap final
{
public:
    Heap() = default;
    ~Heap();
    Q_DISABLE_COPY_MOVE(Heap)

    template <typename T, typename... Args> T *make(Args &&...args)
    {
        T *object = new T(std::forward<Args>(args)...);
        m_objects.push_back(object);
        return object;
    }
    qsizetype size() const { return qsizetype(m_objects.size()); }
    // Every object, reachable or not yet collected.
    template <typename Visit> void forEach(Visit visit) const
    {
        for (const Object *object : m_objects)
            visit(*object);
    }
    void collect(const std::function<void(const std::function<void(Object *)> &)> &visitRoots);

private:
    std::vector<Object *> m_objects;
};

void visitScope(const Scope *scope, const std::function<void(Object *)> &visit);

// The object as its subclass when its kind says it is one, else null.
inline ArrayObject *asArray(Object *object)
{
    return object && object->kind() == Object::Kind::Array ? static_cast<ArrayObject *>(object) : nullptr;
}
inline FunctionObject *asFunction(Object *object)
{
    return object && object->kind() == Object::Kind::Function ? static_cast<FunctionObject *>(object) : nullptr;
}
// "12" is an index, "012", "-1" and 2^31 or more are not.
bool parseArrayIndex(const QString &name, quint32 *index);
// The element a name counts as for the length, as Flash reads it: blanks, a sign and digits, wrapping
// at 32 bits ("4294967297" is 1, " -5" is -5). None for any other name.
std::optional<qint32> lengthIndex(const QString &name);

} // namespace avm1
