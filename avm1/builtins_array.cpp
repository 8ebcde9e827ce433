/*
 * Implements the script Array class: its constructor, its sort constants and its methods. Many of
 * the methods copy the elements into a vector with elementsOf, work on that copy and write it back
 * with assign, so the array itself changes in one step at the end. sort and sortOn each build a
 * comparison over element indices and hand it to sortElements, which runs the quicksort and
 * applies the option flags. Work is charged to the machine in steps and sizes are checked against
 * its limits, while loops that can run script also watch unwinding() so that they stop early.
 */
#include "avm1/builtins.h"
#include "avm1/machine.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace avm1::builtins {

namespace {

// Each option is its own bit, so scripts can add or combine them: 18 is Numeric with Descending.
// installArray publishes the same values as constants on the class.
enum SortFlag { CaseInsensitive = 1, Descending = 2, UniqueSort = 4, ReturnIndexedArray = 8, Numeric = 16 };

std::vector<Value> elementsOf(Machine &m, ArrayObject *array)
{
    std::vector<Value> elements;
    // Both checks come before the reserve, so an array with a huge length can't claim memory
    // first. A null array or a refusal gives an empty list.
    if (!array || !m.chargeSteps(array->length()) || !m.checkElementCount(array->length()))
        return elements;
    elements.reserve(array->length());
    for (quint32 i = 0; i < array->length(); ++i)
        elements.push_back(array->element(i));
    return elements;
}

// A relative index as slice and splice read it: negative counts from the end.
quint32 clampIndex(Machine &m, const Value &value, quint32 length, quint32 fallback)
{
    // Only undefined picks the fallback; a value that converts to NaN means 0.
    if (value.isUndefined())
        return fallback;
    const double index = std::trunc(m.toNumber(value));
    if (std::isnan(index))
        return 0;
    // With length 5, -2 gives 3 and -9 stops at 0. The other branch turns 7 into 5, so a converted
    // index lies within 0 to length and can be used as an iterator offset.
    if (index < 0)
        return quint32(std::max(0.0, length + index));
    return quint32(std::min<double>(index, length));
}

QString join(Machine &m, ArrayObject *array, const QString &separator)
{
    QString text;
    if (!array || !m.chargeSteps(array->length()))
        return text;
    // The length is read again on each round, so elements added or dropped while an element is
    // converted are taken into account.
    for (quint32 i = 0; i < array->length() && !m.unwinding(); ++i) {
        if (i > 0)
            text += separator;
        // undefined joins as its name from SWF 7, as it converts.
        text += m.toString(array->element(i));
        // Checked after each element, so a long join stops soon after it passes the limit instead
        // of building the whole text first.
        if (!m.checkStringSize(text.size()))
            break;
    }
    return text;
}

// Flash's quicksort: the leftmost element of each part is the pivot, compared with the others as
// compare(pivot, element). Comparators see the same calls, in the same order, as under Flash, and one
// that contradicts itself still ends.
template <typename Compare> void flashQuickSort(Machine &m, std::vector<size_t> &order, Compare compare)
{
    // Also keeps size() - 1 below from wrapping round on an empty list.
    if (order.size() < 2)
        return;
    // The ranges still to be sorted wait on this stack, both ends inclusive. Using it instead of
    // recursion means that badly ordered input can't exhaust the native call stack.
    std::vector<std::pair<size_t, size_t>> parts{{0, order.size() - 1}};
    while (!parts.empty() && !m.unwinding()) {
        const auto [low, high] = parts.back();
        parts.pop_back();
        if (low >= high)
            continue;
        const size_t pivot = order[low];
        size_t left = low + 1;
        size_t right = high;
        for (;;) {
            // Take 3 1 4 2 with pivot 3: left stops at 4 and right at 2, they swap to 3 1 2 4,
            // then right settles on position 2. The pivot swaps in there, giving 2 1 3 4, with
            // positions 0 to 1 and 3 to 3 left to sort. Equal elements may change places: 3, 2a,
            // 2b ends as 2b, 2a, 3.
            while (left < right && compare(pivot, order[left]) > 0)
                ++left;
            while (right > low && compare(pivot, order[right]) <= 0)
                --right;
            if (left >= right)
                break;
            std::swap(order[left], order[right]);
        }
        std::swap(order[low], order[right]);
        // The upper part is pushed first so that the lower one is popped and sorted first, which
        // fixes the order of the comparator calls.
        parts.emplace_back(right + 1, high);
        // With right at 0, right - 1 would wrap to a huge index and pass the low >= high test
        // above.
        if (right > 0)
            parts.emplace_back(low, right - 1);
    }
}

// NUMERIC compares numbers as numbers; anything else, and everything without it, as text.
int compareDefault(Machine &m, const Value &a, const Value &b, int flags)
{
    // NaN is neither less nor greater, so it compares as equal to every number.
    if ((flags & Numeric) && a.isNumber() && b.isNumber())
        return a.number() < b.number() ? -1 : (a.number() > b.number() ? 1 : 0);
    const QString x = m.toString(a);
    const QString y = m.toString(b);
    // As text, 10 comes before 9. The result is folded to -1, 0 or 1, so a caller can safely
    // negate it.
    const int order = x.compare(y, (flags & CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

using ElementOrder = std::function<int(size_t, size_t)>;

// sort and sortOn share this: compare orders two element indices. sort reverses its ascending order for
// DESCENDING; UNIQUESORT then looks for two neighbours that `same` finds equal.
Value sortElements(Machine &m, ArrayObject *array, const ElementOrder &compare, int flags, bool reverse,
                   const ElementOrder &same)
{
    std::vector<Value> elements = elementsOf(m, array);
    // Indices are sorted rather than values, which lets RETURNINDEXEDARRAY answer with them and
    // leave the array alone.
    std::vector<size_t> order(elements.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Charges a step for each comparison. Once the machine unwinds, or the charge is refused, the
    // answer is 0 without calling the function; 0 stops the left scan and lets the right scan run
    // down to the pivot, so the current partition finishes.
    const auto charged = [&](const ElementOrder &function) {
        return [&m, &function](size_t a, size_t b) { return m.unwinding() || !m.chargeSteps(1) ? 0 : function(a, b); };
    };
    flashQuickSort(m, order, charged(compare));
    if (m.unwinding())
        return {};
    // Turning the finished order round also reverses runs of equal elements, which negating each
    // comparison would not do.
    if (reverse)
        std::reverse(order.begin(), order.end());
    if (flags & UniqueSort) {
        const auto equal = charged(same);
        // A duplicate makes the call return 0 before anything has been assigned, so the array
        // keeps its old order.
        for (size_t i = 1; i < order.size(); ++i)
            if (equal(order[i - 1], order[i]) == 0 || m.unwinding())
                return m.unwinding() ? Value() : Value(0);
    }
    // The result lists old positions in sorted order: 30, 10, 20 gives 1, 2, 0.
    if (flags & ReturnIndexedArray) {
        std::vector<Value> indices;
        for (size_t index : order)
            indices.push_back(double(index));
        return m.newArray(std::move(indices));
    }
    std::vector<Value> sorted;
    sorted.reserve(order.size());
    for (size_t index : order)
        sorted.push_back(elements[index]);
    array->assign(std::move(sorted));
    return array;
}

// Keeps a fractional comparator result meaningful: 0.5 counts as 1, where a cast to int would make
// it 0. NaN gives 0.
int sign(double number) { return number < 0 ? -1 : (number > 0 ? 1 : 0); }

// sort(), sort(flags), sort(compare[, flags]); a first argument of any other kind sorts nothing.
Value sort(Machine &m, ArrayObject *array, Arguments args)
{
    const Value first = argument(args, 0);
    Value compare;
    int flags = 0;
    if (first.object()) {
        compare = first;
        flags = m.toInt32(argument(args, 1));
    } else if (first.isNumber()) {
        // After a numeric first argument, a second one takes its place: sort(16, 2) uses 2 alone.
        flags = m.toInt32(args.size() > 1 ? args[1] : first);
    } else if (!args.empty())
        return {};
    // The comparisons read this copy by index, so a comparator that changes the array while it is
    // being sorted can't move the elements under them.
    const std::vector<Value> elements = elementsOf(m, array);
    const int ascending = flags & ~Descending;
    const ElementOrder byDefault = [&](size_t a, size_t b) {
        return compareDefault(m, elements[a], elements[b], ascending);
    };
    // The comparator is called with no this.
    const ElementOrder byFunction = [&](size_t a, size_t b) {
        const Value pair[] = {elements[a], elements[b]};
        return sign(m.toNumber(m.callValue(compare, Value(), pair)));
    };
    // A script comparator decides the order only; UNIQUESORT still tests for equality with the
    // default comparison.
    return sortElements(m, array, compare.isObject() ? byFunction : byDefault, flags, flags & Descending, byDefault);
}

// sortOn(field or [fields], flags or [flags per field]); the first field's flags choose the options.
Value sortOn(Machine &m, ArrayObject *array, Arguments args)
{
    if (args.empty())
        return {};
    std::vector<QString> fields;
    if (ArrayObject *list = asArray(args[0].object()))
        for (const Value &field : elementsOf(m, list))
            fields.push_back(m.toString(field));
    else
        fields.push_back(m.toString(args[0]));
    if (fields.empty())
        return array;
    std::vector<int> flags(fields.size(), 0);
    if (ArrayObject *list = asArray(argument(args, 1).object())) {
        // A flag list whose length differs from the field list is ignored, which leaves every
        // field with flags 0.
        if (list->length() == fields.size())
            for (size_t i = 0; i < fields.size(); ++i)
                flags[i] = m.toInt32(list->element(quint32(i)));
    } else
        std::fill(flags.begin(), flags.end(), m.toInt32(argument(args, 1)));

    const std::vector<Value> elements = elementsOf(m, array);
    std::vector<std::vector<Value>> keys(fields.size());
    // Members are read once per element and field, before sorting, so the number of reads does not
    // grow with the comparisons.
    for (size_t f = 0; f < fields.size() && m.chargeSteps(elements.size()); ++f)
        for (const Value &element : elements)
            keys[f].push_back(m.getMember(element, fields[f]));
    const ElementOrder byFields = [&](size_t a, size_t b) {
        // The first field that differs decides, and later ones only break ties. DESCENDING is
        // applied to each field here, which is why sortElements is told not to reverse.
        for (size_t f = 0; f < fields.size(); ++f) {
            const int result = compareDefault(m, keys[f][a], keys[f][b], flags[f]);
            if (result != 0)
                return (flags[f] & Descending) ? -result : result;
        }
        return 0;
    };
    return sortElements(m, array, byFields, flags[0], false, byFields);
}

// Needs start + removeCount to be at most all.size(), as the iterators are not checked; splice
// clamps both beforehand. Replacing 2 elements from index 1 of a b c d with x gives a x d.
void spliceInto(ArrayObject *array, quint32 start, quint32 removeCount, Arguments inserted, std::vector<Value> &all)
{
    std::vector<Value> result(all.begin(), all.begin() + start);
    result.insert(result.end(), inserted.begin(), inserted.end());
    result.insert(result.end(), all.begin() + start + removeCount, all.end());
    array->assign(std::move(result));
}

} // namespace

void installArray(Machine &machine, Object *prototype)
{
    // Serves both as the plain call and as the constructor, so Array(3) and new Array(3) do the
    // same.
    const auto make = [](Machine &m, Object *, Arguments args) -> Value {
        if (args.size() == 1 && args[0].isNumber()) {
            ArrayObject *array = m.newArray();
            const double length = args[0].number();
            // Array(3) has length 3, while Array(-1) and Array(2.5) give an empty array rather
            // than one holding that number. The upper bound keeps the cast to qint32 in range.
            if (length >= 0 && length < 2147483648.0 && length == std::trunc(length))
                array->setLength(qint32(length));
            return array;
        }
        return m.newArray(std::vector<Value>(args.begin(), args.end()));
    };
    FunctionObject *array = machine.newClass(prototype, make, make);
    machine.global()->define(QStringLiteral("Array"), array, DontEnum);
    // clang-format off
    const std::pair<const char *, int> constants[] = {
        {"CASEINSENSITIVE", CaseInsensitive}, {"DESCENDING", Descending}, {"UNIQUESORT", UniqueSort},
        {"RETURNINDEXEDARRAY", ReturnIndexedArray}, {"NUMERIC", Numeric},
    };
    // clang-format on
    for (const auto &[name, value] : constants)
        array->define(QLatin1String(name), value, DontEnum | DontDelete | ReadOnly);

    // Wraps each method so that it receives a real array; called on any other object it returns
    // undefined.
    const auto method = [&](const char *name, Value (*function)(Machine &, ArrayObject *, Arguments)) {
        machine.defineMethod(prototype, QLatin1String(name), [function](Machine &m, Object *self, Arguments args) {
            ArrayObject *target = asArray(self);
            return target ? function(m, target, args) : Value();
        });
    };
    method("push", [](Machine &m, ArrayObject *a, Arguments args) -> Value {
        // Checked before the first push, so a refused call leaves the array as it was.
        if (!m.checkElementCount(qsizetype(a->dense().size() + args.size())))
            return {};
        for (const Value &value : args)
            a->push(value);
        m.chargeSteps(args.size());
        return double(a->length());
    });
    method("pop", [](Machine &, ArrayObject *a, Arguments) -> Value {
        // Without this, the length - 1 below would go under zero for an empty array.
        if (a->length() == 0)
            return {};
        const Value last = a->element(a->length() - 1);
        a->setLength(qint32(a->length() - 1));
        return last;
    });
    method("shift", [](Machine &m, ArrayObject *a, Arguments) -> Value {
        std::vector<Value> all = elementsOf(m, a);
        if (all.empty())
            return {};
        const Value first = all.front();
        all.erase(all.begin());
        a->assign(std::move(all));
        return first;
    });
    method("unshift", [](Machine &m, ArrayObject *a, Arguments args) -> Value {
        std::vector<Value> all = elementsOf(m, a);
        if (!m.checkElementCount(qsizetype(all.size() + args.size())))
            return {};
        all.insert(all.begin(), args.begin(), args.end());
        a->assign(std::move(all));
        return double(a->length());
    });
    method("splice", [](Machine &m, ArrayObject *a, Arguments args) -> Value {
        if (args.empty())
            return {};
        std::vector<Value> all = elementsOf(m, a);
        const auto length = quint32(all.size());
        const quint32 start = clampIndex(m, args[0], length, 0);
        // With no count given, everything from start on is removed. A given count is capped to
        // that remainder: splice(-2, 5) on five elements starts at 3 and removes 2.
        quint32 count = length - start;
        if (args.size() > 1) {
            const double requested = m.toNumber(args[1]);
            count = std::isnan(requested) || requested < 0 ? 0 : quint32(std::min<double>(requested, count));
        }
        ArrayObject *removed = m.newArray(std::vector<Value>(all.begin() + start, all.begin() + start + count));
        spliceInto(a, start, count, args.size() > 2 ? args.subspan(2) : Arguments(), all);
        return removed;
    });
    method("slice", [](Machine &m, ArrayObject *a, Arguments args) -> Value {
        const std::vector<Value> all = elementsOf(m, a);
        const auto length = quint32(all.size());
        const quint32 start = clampIndex(m, argument(args, 0), length, 0);
        // A missing end means the array's length, so slice(-2) on five elements takes 3 and 4. A
        // start at or past the end gives an empty array.
        const quint32 end = clampIndex(m, argument(args, 1), length, length);
        return m.newArray(start < end ? std::vector<Value>(all.begin() + start, all.begin() + end)
                                      : std::vector<Value>());
    });
    // On an object that is no array, these count to its length but find no elements.
    const auto joinAny = [](Machine &m, Object *self, const QString &separator) -> Value {
        if (ArrayObject *elements = asArray(self))
            return join(m, elements, separator);
        const qint32 length = self ? m.toInt32(m.getMember(self, QStringLiteral("length"))) : 0;
        if (length <= 0 || !m.chargeSteps(quint64(length)) || !m.checkStringSize(qsizetype(length) * 10))
            return QString();
        return QStringList(length, m.toString(Value())).join(separator);
    };
    machine.defineMethod(prototype, QStringLiteral("join"), [joinAny](Machine &m, Object *self, Arguments args) {
        const Value separator = argument(args, 0);
        return joinAny(m, self, separator.isUndefined() ? QStringLiteral(",") : m.toString(separator));
    });
    machine.defineMethod(prototype, QStringLiteral("toString"), [joinAny](Machine &m, Object *self, Arguments) {
        return joinAny(m, self, QStringLiteral(","));
    });
    method("concat", [](Machine &m, ArrayObject *a, Arguments args) -> Value {
        std::vector<Value> all = elementsOf(m, a);
        for (const Value &value : args) {
            // Arrays are opened one level deep only: [1].concat([2, [3]]) gives 1, 2 and the inner
            // array itself.
            if (ArrayObject *other = asArray(value.object())) {
                const std::vector<Value> more = elementsOf(m, other);
                all.insert(all.end(), more.begin(), more.end());
            } else
                all.push_back(value);
        }
        return m.newArray(std::move(all));
    });
    method("reverse", [](Machine &m, ArrayObject *a, Arguments) -> Value {
        std::vector<Value> all = elementsOf(m, a);
        std::reverse(all.begin(), all.end());
        a->assign(std::move(all));
        return a;
    });
    method("sort", sort);
    method("sortOn", sortOn);
}

} // namespace avm1::builtins
