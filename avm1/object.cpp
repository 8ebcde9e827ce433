/*
 * Stores the properties and array elements of script objects, and frees the objects no root
 * reaches. A property map keeps its entries in insertion order in one vector; a hash by
 * case-folded name leads to the first of the entries that differ only in case, and the rest are
 * chained from it by index. Arrays hold a leading run of elements in a vector and others as
 * properties with decimal names, so shrinking or replacing an array must deal with both.
 * Collection marks from the roots through visitReferences, which the subclasses extend for the
 * pointers they add, then deletes what stayed unmarked.
 */
#include "avm1/object.h"

namespace avm1 {

namespace {

// Names fold as in Flash, whose case tables stopped at Unicode 3.2: letters paired later stay apart.
char16_t foldName(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 128)
        return u >= 'A' && u <= 'Z' ? char16_t(u + 32) : u;
    const QChar lower = c.toLower();
    if (lower == c || c.unicodeVersion() > QChar::Unicode_3_2 || lower.unicodeVersion() > QChar::Unicode_3_2)
        return u;
    return lower.unicode();
}

} // namespace

// A flag bit hides a property from versions below its own: 0x0100 hides it from version 6 but not
// from 7. With several bits set, one unmet bit is enough.
bool hiddenFromVersion(quint16 flags, int swfVersion)
{
    struct VersionBit
    {
        quint16 bit;
        int firstVersion;
    };
    static constexpr VersionBit versionBits[] = {
        {0x0080, 6}, {0x0100, 7}, {0x0400, 7}, {0x1000, 8}, {0x2000, 9}, {0x4000, 10},
    };
    for (const VersionBit &row : versionBits)
        if ((flags & row.bit) && swfVersion < row.firstVersion)
            return true;
    return false;
}

// Hashes the folded characters because names that FoldEqual calls equal must get equal hashes; if
// the two folded differently, lookups would miss entries.
size_t PropertyMap::FoldHash::operator()(const QString &key) const
{
    size_t hash = 1469598103934665603ull;
    for (QChar c : key)
        hash = (hash ^ foldName(c)) * 1099511628211ull;
    return hash;
}

bool PropertyMap::FoldEqual::operator()(const QString &a, const QString &b) const
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && foldName(a[i]) != foldName(b[i]))
            return false;
    return true;
}

// Without case sensitivity the head of the chain wins, the oldest live entry of that folding. The
// pointer goes stale on the next insert or compaction, as both can move entries.
Property *PropertyMap::find(const QString &name, bool caseSensitive)
{
    const auto head = m_heads.find(name);
    if (head == m_heads.end())
        return nullptr;
    for (int i = head->second; i >= 0; i = m_entries[size_t(i)].nextSameFold) {
        Property &property = m_entries[size_t(i)];
        if (!caseSensitive || property.name == name)
            return &property;
    }
    return nullptr;
}

// Does not look for an existing entry, so callers must try find first or the name is held twice. A
// new entry joins the tail of its chain, which keeps the oldest at the head.
Property &PropertyMap::insert(const QString &name)
{
    const int index = int(m_entries.size());
    m_entries.push_back(Property{name, {}, nullptr, nullptr, 0, true, -1});
    const auto [head, inserted] = m_heads.try_emplace(name, index);
    if (!inserted) {
        int last = head->second;
        while (m_entries[size_t(last)].nextSameFold >= 0)
            last = m_entries[size_t(last)].nextSameFold;
        m_entries[size_t(last)].nextSameFold = index;
    }
    return m_entries.back();
}

bool PropertyMap::remove(const QString &name, bool caseSensitive)
{
    const auto head = m_heads.find(name);
    if (head == m_heads.end())
        return false;
    int previous = -1;
    for (int i = head->second; i >= 0; previous = i, i = m_entries[size_t(i)].nextSameFold) {
        Property &property = m_entries[size_t(i)];
        if (caseSensitive && property.name != name)
            continue;
        if (previous >= 0)
            m_entries[size_t(previous)].nextSameFold = property.nextSameFold;
        else if (property.nextSameFold >= 0) {
            // The head key must stay a name of the chain, so re-key it with the next entry's name.
            const int next = property.nextSameFold;
            m_heads.erase(head);
            m_heads.emplace(m_entries[size_t(next)].name, next);
        } else
            m_heads.erase(head);
        // The slot stays as a dead entry, since erasing it would shift the indexes held in m_heads
        // and nextSameFold.
        property = Property{};
        property.live = false;
        ++m_dead;
        // Compaction needs more than 16 dead entries making up over half of all: 17 of 33 trigger
        // it, 17 of 34 do not.
        if (m_dead > 16 && m_dead * 2 > int(m_entries.size()))
            compact();
        return true;
    }
    return false;
}

void PropertyMap::compact()
{
    std::vector<Property> live;
    live.reserve(m_entries.size() - size_t(m_dead));
    for (Property &property : m_entries)
        if (property.live)
            live.push_back(std::move(property));
    m_entries.clear();
    m_heads.clear();
    m_dead = 0;
    for (Property &property : live) {
        Property &slot = insert(property.name);
        // The old link indexes the former layout. The entry is now the tail of its chain, so -1
        // holds until a later insert links onto it.
        property.nextSameFold = -1;
        slot = std::move(property);
    }
}

// Matches the exact spelling: defining "foo" beside "Foo" adds a second entry to the chain instead
// of replacing the first.
void Object::define(const QString &name, const Value &value, quint16 flags)
{
    Property *property = m_properties.find(name, true);
    if (!property)
        property = &m_properties.insert(name);
    property->value = value;
    property->getter = nullptr;
    property->setter = nullptr;
    property->flags = flags;
}

// A pointer left out here would not keep its object alive, and the next collection could free it
// while still in use.
void Object::visitReferences(const std::function<void(Object *)> &visit) const
{
    if (m_prototype)
        visit(m_prototype);
    m_properties.forEach([&](const Property &property) {
        if (Object *object = property.value.object())
            visit(object);
        if (property.getter)
            visit(property.getter);
        if (property.setter)
            visit(property.setter);
    });
    for (const Watcher &watcher : m_watchers) {
        visit(watcher.callback);
        if (Object *object = watcher.userData.object())
            visit(object);
    }
    for (Object *object : m_interfaces)
        visit(object);
}

void ArrayObject::setLength(qint32 length)
{
    if (length < m_length) {
        const quint32 kept = length < 0 ? 0 : quint32(length);
        if (m_elements.size() > kept)
            m_elements.resize(kept);
        // Names are gathered first because remove may compact the entries while forEach walks
        // them. With length 10 and a property "7", setLength(5) removes it.
        std::vector<QString> doomed;
        properties().forEach([&](const Property &property) {
            quint32 index = 0;
            if (parseArrayIndex(property.name, &index) && index >= kept && qint64(index) < m_length)
                doomed.push_back(property.name);
        });
        for (const QString &name : doomed)
            properties().remove(name, true);
    }
    m_length = length;
}

Value ArrayObject::element(quint32 index)
{
    if (index < m_elements.size())
        return m_elements[index];
    const Property *property = properties().size() ? properties().find(QString::number(index), true) : nullptr;
    return property ? property->value : Value();
}

void ArrayObject::growFor(qint32 index)
{
    // The addition is unsigned because 2147483647 + 1 would overflow a signed int; the length
    // wraps to a negative number, which setLength treats as keeping no elements.
    if (index >= m_length)
        setLength(qint32(quint32(index) + 1));
}

void ArrayObject::setElement(quint32 index, const Value &value)
{
    // Dense storage grows only by small steps, so a[2000000000] = x costs one property, not gigabytes.
    constexpr quint32 denseGap = 65536;
    // Must be read before growFor changes the length. With 3 elements and length 3, a[5] extends
    // the vector to 6, but a[70000] becomes a property and the length 70001. From then on a[3] is
    // a property too, as a vector grown over the gap would hide elements stored there by name.
    const bool dense = m_elements.size() == length();
    growFor(qint32(index));
    if (index < m_elements.size())
        m_elements[index] = value;
    else if (dense && index - m_elements.size() < denseGap && m_length > 0) {
        m_elements.resize(size_t(index) + 1);
        m_elements[index] = value;
    } else
        define(QString::number(index), value);
}

void ArrayObject::assign(std::vector<Value> elements)
{
    // Removes old elements held as properties, which could otherwise reappear once the array grew
    // past them.
    setLength(0);
    m_elements = std::move(elements);
    m_length = qint32(m_elements.size());
}

void ArrayObject::visitReferences(const std::function<void(Object *)> &visit) const
{
    Object::visitReferences(visit);
    for (const Value &value : m_elements)
        if (Object *object = value.object())
            visit(object);
}

void FunctionObject::visitReferences(const std::function<void(Object *)> &visit) const
{
    Object::visitReferences(visit);
    visitScope(scope.get(), visit);
    if (definingClip)
        visit(definingClip);
}

void SuperObject::visitReferences(const std::function<void(Object *)> &visit) const
{
    Object::visitReferences(visit);
    if (m_self)
        visit(m_self);
    if (m_base)
        visit(m_base);
}

// Scopes are not heap objects themselves, so the whole parent chain is walked to keep alive what
// an enclosing function's code can still reach.
void visitScope(const Scope *scope, const std::function<void(Object *)> &visit)
{
    for (; scope; scope = scope->parent.get())
        if (scope->object)
            visit(scope->object);
}

Heap::~Heap()
{
    // Objects go in list order whatever refers to them, so a destructor must not follow pointers
    // to other heap objects.
    for (Object *object : m_objects)
        delete object;
}

void Heap::collect(const std::function<void(const std::function<void(Object *)> &)> &visitRoots)
{
    // A work list rather than recursion: a linked list of a million objects must not exhaust the C stack.
    std::vector<Object *> pending;
    const std::function<void(Object *)> mark = [&](Object *object) {
        if (object && !object->m_marked) {
            // Marking before queuing puts each object on the list at most once, so cycles end.
            object->m_marked = true;
            pending.push_back(object);
        }
    };
    visitRoots(mark);
    while (!pending.empty()) {
        Object *object = pending.back();
        pending.pop_back();
        object->visitReferences(mark);
    }
    std::vector<Object *> survivors;
    survivors.reserve(m_objects.size());
    for (Object *object : m_objects) {
        if (object->m_marked) {
            // Cleared for the next collection; a mark left set would make it skip the object's
            // references.
            object->m_marked = false;
            survivors.push_back(object);
        } else
            delete object;
    }
    m_objects = std::move(survivors);
}

// Accepts only the spelling QString::number gives, up to 2147483647: "0" and "7" pass, "07" and
// "2147483648" do not. On failure *index is untouched.
bool parseArrayIndex(const QString &name, quint32 *index)
{
    if (name.isEmpty() || name.size() > 10 || (name.size() > 1 && name[0] == QLatin1Char('0')))
        return false;
    quint64 value = 0;
    for (QChar c : name) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        value = value * 10 + quint64(c.unicode() - '0');
    }
    if (value > 0x7fffffffull)
        return false;
    *index = quint32(value);
    return true;
}

// Looser than parseArrayIndex: leading spaces, a minus sign and leading zeros are allowed, and
// large values wrap at 32 bits, so "4294967297" gives 1 and "-1" gives -1. Text without digits, or
// with anything after them, gives nothing.
std::optional<qint32> lengthIndex(const QString &name)
{
    qsizetype i = 0;
    while (i < name.size() && name[i].isSpace())
        ++i;
    const bool negative = i < name.size() && name[i] == QLatin1Char('-');
    if (negative)
        ++i;
    if (i == name.size())
        return std::nullopt;
    quint32 value = 0;
    for (; i < name.size(); ++i) {
        if (name[i] < QLatin1Char('0') || name[i] > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + quint32(name[i].unicode() - '0');
    }
    return qint32(negative ? 0u - value : value);
}

} // namespace avm1
