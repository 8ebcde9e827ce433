/*
 * Defines the flash.filters classes and the MovieClip.filters property from one table of fields,
 * and translates between filter objects and the FilterParameters a clip holds. A constructor
 * stores converted values as ordinary properties, which scripts may then change freely. Assigning
 * MovieClip.filters or calling clone therefore reads and converts the fields again through
 * parametersOf, while objectOf builds new script objects in the other direction. The order of
 * fields in the table matters, because a kernel's length comes from the two sizes read before it.
 */
#include "avm1/machine.h"
#include "playback/builtins.h"
#include "playback/scripthost.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

// flash.filters: the filter objects scripts make and MovieClip.filters, which copies them in and out.
namespace playback::builtins {

namespace {

using swf::FilterParameters;
using swf::FilterType;

// How Flash keeps each field: what it clamps a value to on the way in.
// Count is a whole number up to 15 (passes, kernel sizes); Kernel has matrixX × matrixY numbers;
// BevelType is "inner", "outer" or "full".
enum class FieldKind : quint8 { Number, Blur, Count, Color, Alpha, Strength, Flag, Matrix, Kernel, BevelType };

// One constructor argument and the property of the same name. The name also finds the field's
// entry in bindings, so the two spellings must agree.
struct FilterField
{
    const char *name;
    FieldKind kind;
    // Used when the argument is undefined. For a flag, any number but 0 means true. Matrix, Kernel
    // and BevelType do not read it, as initialValue gives them defaults of their own.
    double fallback;
};

// The first field has a second role: the constructor takes its presence on an object as the sign
// that the object has been set up already.
struct FilterClass
{
    const char *name;
    FilterType type;
    std::vector<FilterField> fields; // in the constructor's order, with Flash's defaults
};

// Constructors keep references to these entries and InstalledClass keeps pointers to them, so the
// vector has to stay unchanged once it is built. Being a function static, it is filled on the
// first call and outlives those users.
const std::vector<FilterClass> &filterClasses()
{
    using enum FieldKind;
    static const std::vector<FilterClass> classes{
        {"BlurFilter", FilterType::Blur, {{"blurX", Blur, 4}, {"blurY", Blur, 4}, {"quality", Count, 1}}},
        {"DropShadowFilter",
         FilterType::DropShadow,
         {{"distance", Number, 4},
          {"angle", Number, 45},
          {"color", Color, 0},
          {"alpha", Alpha, 1},
          {"blurX", Blur, 4},
          {"blurY", Blur, 4},
          {"strength", Strength, 1},
          {"quality", Count, 1},
          {"inner", Flag, 0},
          {"knockout", Flag, 0},
          {"hideObject", Flag, 0}}},
        {"GlowFilter",
         FilterType::Glow,
         {{"color", Color, 0xFF0000},
          {"alpha", Alpha, 1},
          {"blurX", Blur, 6},
          {"blurY", Blur, 6},
          {"strength", Strength, 2},
          {"quality", Count, 1},
          {"inner", Flag, 0},
          {"knockout", Flag, 0}}},
        {"BevelFilter",
         FilterType::Bevel,
         {{"distance", Number, 4},
          {"angle", Number, 45},
          {"highlightColor", Color, 0xFFFFFF},
          {"highlightAlpha", Alpha, 1},
          {"shadowColor", Color, 0},
          {"shadowAlpha", Alpha, 1},
          {"blurX", Blur, 4},
          {"blurY", Blur, 4},
          {"strength", Strength, 1},
          {"quality", Count, 1},
          {"type", BevelType, 0},
          {"knockout", Flag, 0}}},
        {"ColorMatrixFilter", FilterType::ColorMatrix, {{"matrix", Matrix, 0}}},
        {"ConvolutionFilter",
         FilterType::Convolution,
         {{"matrixX", Count, 0},
          {"matrixY", Count, 0},
          {"matrix", Kernel, 0},
          {"divisor", Number, 1},
          {"bias", Number, 0},
          {"preserveAlpha", Flag, 1},
          {"clamp", Flag, 1},
          {"color", Color, 0},
          {"alpha", Alpha, 0}}},
    };
    return classes;
}

// Takes the elements from a default FilterParameters, so the scripts' default is the same as the
// renderer's. Each call makes a new array, so two filters never share one.
Value identityMatrix(Machine &machine)
{
    std::vector<Value> elements;
    for (const float value : FilterParameters{}.matrix)
        elements.emplace_back(double(value));
    return machine.newArray(std::move(elements));
}

// Twenty numbers from an array, the missing ones 0; anything else is the identity.
Value matrixFrom(Machine &machine, const Value &value)
{
    avm1::ArrayObject *array = avm1::asArray(value.object());
    if (!array)
        return identityMatrix(machine);
    std::vector<Value> elements;
    // The result has exactly 20 elements whatever the input's length: a shorter array is padded
    // and the surplus of a longer one is ignored.
    for (quint32 i = 0; i < 20; ++i)
        elements.emplace_back(i < array->length() ? machine.toNumber(array->element(i)) : 0.0);
    return machine.newArray(std::move(elements));
}

// `count` numbers from an array, the missing ones 0.
Value kernelFrom(Machine &machine, const Value &value, quint32 count)
{
    // A value that is no array leaves this null, and the result is then count zeros.
    avm1::ArrayObject *array = avm1::asArray(value.object());
    std::vector<Value> elements;
    for (quint32 i = 0; i < count; ++i)
        elements.emplace_back(array && i < array->length() ? machine.toNumber(array->element(i)) : 0.0);
    return machine.newArray(std::move(elements));
}

// Brings a script value into the type and range its field allows; the readers in bindings rely on
// that and do no checks. Kernel is not handled here because its length depends on other fields, so
// callers send it to kernelFrom first.
Value converted(Machine &machine, const FilterField &field, const Value &value)
{
    // Matrices, flags and bevel types leave before the conversion to a number below, which would
    // lose their meaning.
    if (field.kind == FieldKind::Matrix)
        return matrixFrom(machine, value);
    if (field.kind == FieldKind::Flag)
        return Value(machine.toBoolean(value));
    if (field.kind == FieldKind::BevelType) {
        const QString type = machine.toString(value);
        // The comparison is case-sensitive, so "Inner" becomes "full", as does any other text.
        return Value(type == QLatin1String("inner") || type == QLatin1String("outer") ? type : QStringLiteral("full"));
    }
    const double number = machine.toNumber(value);
    // NaN needs its own case because std::clamp would hand it back unchanged. A blurX of "abc"
    // gives 0 and one of 300 gives 255.
    const auto clamped = [number](double low, double high) {
        return std::isnan(number) ? low : std::clamp(number, low, high);
    };
    switch (field.kind) {
    case FieldKind::Blur:
    case FieldKind::Strength:
        return Value(clamped(0, 255));
    case FieldKind::Count:
        // Clamped before the fraction is cut off: 3.9 gives 3, 20 gives 15 and -2 gives 0.
        return Value(std::trunc(clamped(0, 15)));
    case FieldKind::Color:
        // Goes through a 32-bit integer so that out-of-range numbers wrap instead of clamping, and
        // then keeps the low 24 bits: -1 becomes 0xFFFFFF and 0x1FF0000 becomes 0xFF0000.
        return Value(double(quint32(machine.toInt32(value)) & 0xFFFFFF));
    case FieldKind::Alpha:
        return Value(clamped(0, 1));
    // Plain numbers are not limited, so NaN and infinities pass through.
    default:
        return Value(number);
    }
}

// Ties a table entry to the script objects made for it: the constructor serves to recognise
// instances and the prototype to make new ones.
struct InstalledClass
{
    const FilterClass *description;
    Object *constructor;
    Object *prototype;
};

// A convolution filter's "color" and "alpha" live in another member than those of the other
// filters, so parameters.type has to be set before this is called.
swf::Rgba &colorOf(FilterParameters &parameters)
{
    return parameters.type == FilterType::Convolution ? parameters.defaultColor : parameters.color;
}

const swf::Rgba &colorOf(const FilterParameters &parameters)
{
    return parameters.type == FilterType::Convolution ? parameters.defaultColor : parameters.color;
}

// Expects a converted colour, from 0 to 0xFFFFFF; 0x336699 splits into 0x33, 0x66 and 0x99. Alpha
// is left alone, so colour and alpha can be set in either order.
void setRgb(swf::Rgba &color, const Value &value)
{
    const auto rgb = quint32(value.number());
    color.r = quint8(rgb >> 16);
    color.g = quint8(rgb >> 8);
    color.b = quint8(rgb);
}

// The reverse of setRgb, again without alpha. The channels are widened before the shifts so that
// the arithmetic is unsigned 32-bit.
double rgbOf(swf::Rgba color) { return double(quint32(color.r) << 16 | quint32(color.g) << 8 | color.b); }

// Expects a value from 0 to 1, which converted ensures. Rounding to 256 levels means an alpha may
// read back slightly changed: 0.5 becomes 128, which returns as 128/255, about 0.502.
quint8 alphaLevel(const Value &value) { return quint8(std::lround(value.number() * 255)); }

Value numbers(Machine &machine, auto &&values)
{
    std::vector<Value> elements;
    for (const float element : values)
        elements.emplace_back(double(element));
    return machine.newArray(std::move(elements));
}

// A value that is no array gives an empty list. The arrays that parametersOf passes on come from
// matrixFrom or kernelFrom, so their length is already settled.
std::vector<float> numbersOf(Machine &machine, const Value &value)
{
    std::vector<float> result;
    avm1::ArrayObject *array = avm1::asArray(value.object());
    for (quint32 i = 0; array && i < array->length(); ++i)
        result.push_back(float(machine.toNumber(array->element(i))));
    return result;
}

// Where each field's (converted) value lives in the parameters the stage draws with.
struct FieldBinding
{
    const char *name;
    // Script to parameters. The value must have been through converted or kernelFrom, since the
    // readers take number() or boolean() without looking at the type.
    void (*read)(Machine &, FilterParameters &, const Value &);
    // Parameters to script, undoing what read did, such as radians back to degrees for the angle.
    Value (*write)(Machine &, const FilterParameters &);
};

// clang-format off
const FieldBinding bindings[] = {
    {"blurX", [](Machine &, FilterParameters &p, const Value &v) { p.blurX = v.number(); },
              [](Machine &, const FilterParameters &p) { return Value(p.blurX); }},
    {"blurY", [](Machine &, FilterParameters &p, const Value &v) { p.blurY = v.number(); },
              [](Machine &, const FilterParameters &p) { return Value(p.blurY); }},
    {"quality", [](Machine &, FilterParameters &p, const Value &v) { p.passes = int(v.number()); },
                [](Machine &, const FilterParameters &p) { return Value(double(p.passes)); }},
    {"distance", [](Machine &, FilterParameters &p, const Value &v) { p.distance = v.number(); },
                 [](Machine &, const FilterParameters &p) { return Value(p.distance); }},
    {"angle", [](Machine &, FilterParameters &p, const Value &v) { p.angle = v.number() * std::numbers::pi / 180; },
              [](Machine &, const FilterParameters &p) { return Value(p.angle * 180 / std::numbers::pi); }},
    {"strength", [](Machine &, FilterParameters &p, const Value &v) { p.strength = v.number(); },
                 [](Machine &, const FilterParameters &p) { return Value(p.strength); }},
    {"inner", [](Machine &, FilterParameters &p, const Value &v) { p.inner = v.boolean(); },
              [](Machine &, const FilterParameters &p) { return Value(p.inner); }},
    {"knockout", [](Machine &, FilterParameters &p, const Value &v) { p.knockout = v.boolean(); },
                 [](Machine &, const FilterParameters &p) { return Value(p.knockout); }},
    {"hideObject", [](Machine &, FilterParameters &p, const Value &v) { p.compositeSource = !v.boolean(); },
                   [](Machine &, const FilterParameters &p) { return Value(!p.compositeSource); }},
    {"color", [](Machine &, FilterParameters &p, const Value &v) { setRgb(colorOf(p), v); },
              [](Machine &, const FilterParameters &p) { return Value(rgbOf(colorOf(p))); }},
    {"alpha", [](Machine &, FilterParameters &p, const Value &v) { colorOf(p).a = alphaLevel(v); },
              [](Machine &, const FilterParameters &p) { return Value(colorOf(p).a / 255.0); }},
    {"shadowColor", [](Machine &, FilterParameters &p, const Value &v) { setRgb(p.color, v); },
                    [](Machine &, const FilterParameters &p) { return Value(rgbOf(p.color)); }},
    {"shadowAlpha", [](Machine &, FilterParameters &p, const Value &v) { p.color.a = alphaLevel(v); },
                    [](Machine &, const FilterParameters &p) { return Value(p.color.a / 255.0); }},
    {"highlightColor", [](Machine &, FilterParameters &p, const Value &v) { setRgb(p.highlight, v); },
                       [](Machine &, const FilterParameters &p) { return Value(rgbOf(p.highlight)); }},
    {"highlightAlpha", [](Machine &, FilterParameters &p, const Value &v) { p.highlight.a = alphaLevel(v); },
                       [](Machine &, const FilterParameters &p) { return Value(p.highlight.a / 255.0); }},
    {"type", [](Machine &m, FilterParameters &p, const Value &v) {
                 // Three names are held in two flags: "inner" sets inner alone, "full" sets onTop
                 // alone and "outer" sets neither.
                 const QString type = m.toString(v);
                 p.inner = type == QLatin1String("inner");
                 p.onTop = type == QLatin1String("full");
             },
             [](Machine &, const FilterParameters &p) {
                 // onTop is tested first, so parameters with both flags set read as "full".
                 return Value(p.onTop ? QStringLiteral("full") : p.inner ? QStringLiteral("inner") : QStringLiteral("outer"));
             }},
    {"matrixX", [](Machine &, FilterParameters &p, const Value &v) { p.columns = int(v.number()); },
                [](Machine &, const FilterParameters &p) { return Value(double(p.columns)); }},
    {"matrixY", [](Machine &, FilterParameters &p, const Value &v) { p.rows = int(v.number()); },
                [](Machine &, const FilterParameters &p) { return Value(double(p.rows)); }},
    {"divisor", [](Machine &, FilterParameters &p, const Value &v) { p.divisor = float(v.number()); },
                [](Machine &, const FilterParameters &p) { return Value(double(p.divisor)); }},
    {"bias", [](Machine &, FilterParameters &p, const Value &v) { p.bias = float(v.number()); },
             [](Machine &, const FilterParameters &p) { return Value(double(p.bias)); }},
    {"preserveAlpha", [](Machine &, FilterParameters &p, const Value &v) { p.preserveAlpha = v.boolean(); },
                      [](Machine &, const FilterParameters &p) { return Value(p.preserveAlpha); }},
    {"clamp", [](Machine &, FilterParameters &p, const Value &v) { p.clamp = v.boolean(); },
              [](Machine &, const FilterParameters &p) { return Value(p.clamp); }},
};
// clang-format on

// The colour matrix and the convolution kernel are both "matrix".
FieldBinding bindingOf(const FilterField &field)
{
    // Both kinds are settled by kind before the search by name, as bindings has no entry called
    // "matrix".
    if (field.kind == FieldKind::Matrix)
        return {field.name,
                [](Machine &m, FilterParameters &p, const Value &v) {
                    const std::vector<float> values = numbersOf(m, v);
                    // Limited to the shorter of the two, so a short list leaves the remaining
                    // elements at their defaults and a long one cannot write past the end.
                    std::copy_n(values.begin(), std::min(values.size(), p.matrix.size()), p.matrix.begin());
                },
                [](Machine &m, const FilterParameters &p) { return numbers(m, p.matrix); }};
    if (field.kind == FieldKind::Kernel)
        return {field.name, [](Machine &m, FilterParameters &p, const Value &v) { p.kernel = numbersOf(m, v); },
                [](Machine &m, const FilterParameters &p) { return numbers(m, p.kernel); }};
    // The result is used without a check for a miss, so a field added to filterClasses needs an
    // entry of the same name in bindings, unless it is a Matrix or a Kernel.
    return *std::ranges::find_if(
        bindings, [&](const FieldBinding &binding) { return std::strcmp(binding.name, field.name) == 0; });
}

// A filter object's fields read into the parameters the stage draws with.
FilterParameters parametersOf(Machine &machine, const FilterClass &filterClass, Object *filter)
{
    FilterParameters parameters;
    // Set before the fields are read, because colorOf chooses its target by type.
    parameters.type = filterClass.type;
    for (const FilterField &field : filterClass.fields) {
        const Value given = machine.getMember(filter, QString::fromLatin1(field.name));
        // matrixX and matrixY come earlier in the table, so columns and rows are already filled
        // in. Both have been held to 0 to 15, which keeps the kernel to 225 numbers at most.
        const Value value = field.kind == FieldKind::Kernel
                                ? kernelFrom(machine, given, quint32(parameters.columns * parameters.rows))
                                : converted(machine, field, given);
        bindingOf(field).read(machine, parameters, value);
    }
    return parameters;
}

// A new filter object holding `parameters`, as MovieClip.filters gives them out.
Object *objectOf(Machine &machine, const InstalledClass &installed, const FilterParameters &parameters)
{
    // Made straight from the prototype without running the constructor, as the parameters supply a
    // value for each field.
    Object *filter = machine.newObject(installed.prototype);
    for (const FilterField &field : installed.description->fields)
        filter->define(QString::fromLatin1(field.name), bindingOf(field).write(machine, parameters));
    return filter;
}

// What a constructor's argument (undefined when not given) makes a field; a kernel takes the sizes
// given before it.
Value initialValue(Machine &machine, const FilterField &field, const Value &given, const std::vector<Value> &before)
{
    if (field.kind == FieldKind::Kernel) {
        // before[0] and before[1] are matrixX and matrixY, already converted, so sizes 3 and 3 ask
        // for 9 numbers.
        const double count = before.size() >= 2 ? before[0].number() * before[1].number() : 0;
        return kernelFrom(machine, given, quint32(count));
    }
    // Only undefined takes the default. Null counts as given and is converted like any other
    // value.
    if (!given.isUndefined())
        return converted(machine, field, given);
    if (field.kind == FieldKind::Matrix)
        return identityMatrix(machine);
    // A bevel type left out is "inner", whereas one given but not recognised becomes "full" in
    // converted.
    if (field.kind == FieldKind::BevelType)
        return Value(QStringLiteral("inner"));
    return field.kind == FieldKind::Flag ? Value(field.fallback != 0) : Value(field.fallback);
}

// The constructor converts every argument, as Flash does, but a filter made once keeps what it was
// made with when a subclass constructs it again.
InstalledClass installClass(Machine &machine, Object *package, Object *basePrototype, const FilterClass &filterClass)
{
    // Inheriting from the common base prototype is what gives the filter classes their clone
    // method.
    Object *prototype = machine.newObject(basePrototype);
    Object *constructor = machine.newClass(prototype, [&filterClass](Machine &m, Object *t, Arguments a) {
        std::vector<Value> values;
        for (size_t i = 0; i < filterClass.fields.size(); ++i) {
            const FilterField &field = filterClass.fields[i];
            const Value given = i < a.size() ? a[i] : Value();
            // The values so far are passed along, which is how a kernel sees the sizes in front of
            // it.
            values.push_back(initialValue(m, field, given, values));
        }
        // Checked after the conversions, so any script they run has run even when the object is
        // then left as it was. For a BlurFilter the field looked for is blurX.
        if (!t || t->properties().find(QString::fromLatin1(filterClass.fields.front().name), true))
            return Value();
        for (size_t i = 0; i < filterClass.fields.size(); ++i)
            t->define(QString::fromLatin1(filterClass.fields[i].name), values[i]);
        return Value();
    });
    package->define(QString::fromLatin1(filterClass.name), constructor, avm1::PropertyFlag::DontEnum);
    return {&filterClass, constructor, prototype};
}

} // namespace

void installFilters(Machine &machine, Object *movieClipPrototype)
{
    Object *package = flashPackage(machine, QStringLiteral("filters"));
    Object *basePrototype = machine.newObject();
    package->define(QStringLiteral("BitmapFilter"), machine.newClass(basePrototype, {}), avm1::PropertyFlag::DontEnum);
    // The accessors and clone outlive this function, so they share ownership of the list through
    // the pointer their closures copy.
    auto classes = std::make_shared<std::vector<InstalledClass>>();
    for (const FilterClass &filterClass : filterClasses())
        classes->push_back(installClass(machine, package, basePrototype, filterClass));

    // Goes by instanceOf and not by the exact prototype, so an object of a script's own subclass
    // is recognised as the built-in filter it extends. Null and unrelated objects give nullptr.
    const auto classOf = [classes](Machine &m, Object *filter) -> const InstalledClass * {
        for (const InstalledClass &installed : *classes) {
            if (filter && m.instanceOf(Value(filter), installed.constructor))
                return &installed;
        }
        return nullptr;
    };
    // Copies by way of FilterParameters, so the clone holds converted values and members a script
    // added are not carried over. A subclass instance yields an object of the built-in class.
    // Called on something that is no filter, it returns undefined.
    machine.defineMethod(basePrototype, QStringLiteral("clone"), [classOf](Machine &m, Object *t, Arguments) {
        const InstalledClass *installed = classOf(m, t);
        return installed ? Value(objectOf(m, *installed, parametersOf(m, *installed->description, t))) : Value();
    });

    const QString name = QStringLiteral("filters");
    movieClipPrototype->define(name, Value(), avm1::PropertyFlag::DontEnum);
    // The property was defined just above, so the lookup finds it, and it can be given its getter
    // and setter.
    avm1::Property *property = movieClipPrototype->properties().find(name, true);
    // Builds a new array of new objects on every read, so changing one of them does not touch the
    // clip until the array is assigned back. A clip without filters, or an object that is no clip,
    // gives an empty array.
    property->getter = machine.newFunction([classes](Machine &m, Object *t, Arguments) {
        ScriptClip *clip = ScriptHost::asClip(t);
        std::vector<Value> filters;
        if (clip && clip->object() && clip->object()->filters) {
            for (const FilterParameters &parameters : *clip->object()->filters) {
                // Parameters of a type that has no class in the table are skipped, so the array
                // can be shorter than the clip's list.
                const auto installed = std::ranges::find_if(
                    *classes, [&](const InstalledClass &c) { return c.description->type == parameters.type; });
                if (installed != classes->end())
                    filters.emplace_back(objectOf(m, *installed, parameters));
            }
        }
        return Value(m.newArray(std::move(filters)));
    });
    // Objects that are no filter Flash knows are left out.
    property->setter = machine.newFunction([classOf](Machine &m, Object *t, Arguments a) {
        ScriptClip *clip = ScriptHost::asClip(t);
        avm1::ArrayObject *array = avm1::asArray(argument(a, 0).object());
        // Assigning something that is no array does nothing, so the clip keeps the filters it had;
        // an empty array is what removes them.
        if (!clip || !clip->object() || !array)
            return Value();
        auto filters = std::make_shared<render::BitmapFilters>();
        for (quint32 i = 0; i < array->length(); ++i) {
            Object *filter = array->element(i).object();
            if (const InstalledClass *installed = classOf(m, filter))
                filters->push_back(parametersOf(m, *installed->description, filter));
        }
        // The finished list replaces the old one as a whole. Having no filters is stored as null,
        // which the getter checks for before it reads the list.
        clip->object()->filters = filters->empty() ? nullptr : std::move(filters);
        return Value();
    });
}

} // namespace playback::builtins
