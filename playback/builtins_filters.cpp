#include "avm1/machine.h"
#include "playback/builtins.h"
#include "playback/scripthost.h"

#include <algorithm>
#include <cmath>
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

struct FilterField
{
    const char *name;
    FieldKind kind;
    double fallback;
};

struct FilterClass
{
    const char *name;
    FilterType type;
    std::vector<FilterField> fields; // in the constructor's order, with Flash's defaults
};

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
    for (quint32 i = 0; i < 20; ++i)
        elements.emplace_back(i < array->length() ? machine.toNumber(array->element(i)) : 0.0);
    return machine.newArray(std::move(elements));
}

// `count` numbers from an array, the missing ones 0.
Value kernelFrom(Machine &machine, const Value &value, quint32 count)
{
    avm1::ArrayObject *array = avm1::asArray(value.object());
    std::vector<Value> elements;
    for (quint32 i = 0; i < count; ++i)
        elements.emplace_back(array && i < array->length() ? machine.toNumber(array->element(i)) : 0.0);
    return machine.newArray(std::move(elements));
}

Value converted(Machine &machine, const FilterField &field, const Value &value)
{
    if (field.kind == FieldKind::Matrix)
        return matrixFrom(machine, value);
    if (field.kind == FieldKind::Flag)
        return Value(machine.toBoolean(value));
    if (field.kind == FieldKind::BevelType) {
        const QString type = machine.toString(value);
        return Value(type == QLatin1String("inner") || type == QLatin1String("outer") ? type : QStringLiteral("full"));
    }
    const double number = machine.toNumber(value);
    const auto clamped = [number](double low, double high) {
        return std::isnan(number) ? low : std::clamp(number, low, high);
    };
    switch (field.kind) {
    case FieldKind::Blur:
    case FieldKind::Strength:
        return Value(clamped(0, 255));
    case FieldKind::Count:
        return Value(std::trunc(clamped(0, 15)));
    case FieldKind::Color:
        return Value(double(quint32(machine.toInt32(value)) & 0xFFFFFF));
    case FieldKind::Alpha:
        return Value(clamped(0, 1));
    default:
        return Value(number);
    }
}

struct InstalledClass
{
    const FilterClass *description;
    Object *constructor;
    Object *prototype;
};

// A filter object's fields read into the parameters the stage draws with.
FilterParameters parametersOf(Machine &machine, const FilterClass &filterClass, Object *filter)
{
    FilterParameters parameters;
    parameters.type = filterClass.type;
    quint32 color = 0;
    double alpha = 1;
    quint32 highlight = 0xFFFFFF;
    double highlightAlpha = 1;
    for (const FilterField &field : filterClass.fields) {
        const QString name = QString::fromLatin1(field.name);
        const Value given = machine.getMember(filter, name);
        const Value value = field.kind == FieldKind::Kernel
                                ? kernelFrom(machine, given, quint32(parameters.columns * parameters.rows))
                                : converted(machine, field, given);
        if (field.kind == FieldKind::Matrix || field.kind == FieldKind::Kernel) {
            avm1::ArrayObject *array = avm1::asArray(value.object());
            for (quint32 i = 0; array && i < array->length(); ++i) {
                const float number = float(machine.toNumber(array->element(i)));
                if (field.kind == FieldKind::Kernel)
                    parameters.kernel.push_back(number);
                else if (i < 20)
                    parameters.matrix[i] = number;
            }
        } else if (name == QLatin1String("matrixX")) {
            parameters.columns = int(value.number());
        } else if (name == QLatin1String("matrixY")) {
            parameters.rows = int(value.number());
        } else if (name == QLatin1String("divisor")) {
            parameters.divisor = float(value.number());
        } else if (name == QLatin1String("bias")) {
            parameters.bias = float(value.number());
        } else if (name == QLatin1String("preserveAlpha")) {
            parameters.preserveAlpha = value.boolean();
        } else if (name == QLatin1String("clamp")) {
            parameters.clamp = value.boolean();
        } else if (name == QLatin1String("blurX")) {
            parameters.blurX = value.number();
        } else if (name == QLatin1String("blurY")) {
            parameters.blurY = value.number();
        } else if (name == QLatin1String("quality")) {
            parameters.passes = int(value.number());
        } else if (name == QLatin1String("distance")) {
            parameters.distance = value.number();
        } else if (name == QLatin1String("angle")) {
            parameters.angle = value.number() * std::numbers::pi / 180;
        } else if (name == QLatin1String("color")) {
            color = quint32(value.number());
        } else if (name == QLatin1String("alpha")) {
            alpha = value.number();
        } else if (name == QLatin1String("strength")) {
            parameters.strength = value.number();
        } else if (name == QLatin1String("inner")) {
            parameters.inner = value.boolean();
        } else if (name == QLatin1String("knockout")) {
            parameters.knockout = value.boolean();
        } else if (name == QLatin1String("hideObject")) {
            parameters.compositeSource = !value.boolean();
        } else if (name == QLatin1String("highlightColor")) {
            highlight = quint32(value.number());
        } else if (name == QLatin1String("highlightAlpha")) {
            highlightAlpha = value.number();
        } else if (name == QLatin1String("shadowColor")) {
            color = quint32(value.number());
        } else if (name == QLatin1String("shadowAlpha")) {
            alpha = value.number();
        } else if (field.kind == FieldKind::BevelType) {
            const QString type = machine.toString(value);
            parameters.inner = type == QLatin1String("inner");
            parameters.onTop = type == QLatin1String("full");
        }
    }
    const auto rgba = [](quint32 rgb, double opacity) {
        return swf::Rgba{quint8(rgb >> 16), quint8(rgb >> 8), quint8(rgb), quint8(std::lround(opacity * 255))};
    };
    (filterClass.type == FilterType::Convolution ? parameters.defaultColor : parameters.color) = rgba(color, alpha);
    parameters.highlight = rgba(highlight, highlightAlpha);
    return parameters;
}

double rgbOf(swf::Rgba color) { return double(quint32(color.r) << 16 | quint32(color.g) << 8 | color.b); }

// A new filter object holding `parameters`, as MovieClip.filters gives them out.
Object *objectOf(Machine &machine, const InstalledClass &installed, const FilterParameters &parameters)
{
    Object *filter = machine.newObject(installed.prototype);
    const swf::Rgba color =
        installed.description->type == FilterType::Convolution ? parameters.defaultColor : parameters.color;
    for (const FilterField &field : installed.description->fields) {
        const QString name = QString::fromLatin1(field.name);
        Value value;
        if (field.kind == FieldKind::Matrix) {
            std::vector<Value> elements;
            for (const float element : parameters.matrix)
                elements.emplace_back(double(element));
            value = machine.newArray(std::move(elements));
        } else if (field.kind == FieldKind::Kernel) {
            std::vector<Value> elements;
            for (const float element : parameters.kernel)
                elements.emplace_back(double(element));
            value = machine.newArray(std::move(elements));
        } else if (name == QLatin1String("matrixX")) {
            value = Value(double(parameters.columns));
        } else if (name == QLatin1String("matrixY")) {
            value = Value(double(parameters.rows));
        } else if (name == QLatin1String("divisor")) {
            value = Value(double(parameters.divisor));
        } else if (name == QLatin1String("bias")) {
            value = Value(double(parameters.bias));
        } else if (name == QLatin1String("preserveAlpha")) {
            value = Value(parameters.preserveAlpha);
        } else if (name == QLatin1String("clamp")) {
            value = Value(parameters.clamp);
        } else if (name == QLatin1String("blurX")) {
            value = Value(parameters.blurX);
        } else if (name == QLatin1String("blurY")) {
            value = Value(parameters.blurY);
        } else if (name == QLatin1String("quality")) {
            value = Value(double(parameters.passes));
        } else if (name == QLatin1String("distance")) {
            value = Value(parameters.distance);
        } else if (name == QLatin1String("angle")) {
            value = Value(parameters.angle * 180 / std::numbers::pi);
        } else if (name == QLatin1String("color")) {
            value = Value(rgbOf(color));
        } else if (name == QLatin1String("alpha")) {
            value = Value(color.a / 255.0);
        } else if (name == QLatin1String("strength")) {
            value = Value(parameters.strength);
        } else if (name == QLatin1String("inner")) {
            value = Value(parameters.inner);
        } else if (name == QLatin1String("knockout")) {
            value = Value(parameters.knockout);
        } else if (name == QLatin1String("hideObject")) {
            value = Value(!parameters.compositeSource);
        } else if (name == QLatin1String("highlightColor")) {
            value = Value(rgbOf(parameters.highlight));
        } else if (name == QLatin1String("highlightAlpha")) {
            value = Value(parameters.highlight.a / 255.0);
        } else if (name == QLatin1String("shadowColor")) {
            value = Value(rgbOf(color));
        } else if (name == QLatin1String("shadowAlpha")) {
            value = Value(color.a / 255.0);
        } else if (field.kind == FieldKind::BevelType) {
            value = Value(parameters.onTop   ? QStringLiteral("full")
                          : parameters.inner ? QStringLiteral("inner")
                                             : QStringLiteral("outer"));
        }
        filter->define(name, value);
    }
    return filter;
}

Object *filtersPackage(Machine &machine)
{
    Object *flash = machine.getMember(machine.global(), QStringLiteral("flash")).object();
    if (!flash) {
        flash = machine.newObject();
        machine.global()->define(QStringLiteral("flash"), flash, avm1::PropertyFlag::DontEnum);
    }
    Object *package = machine.getMember(flash, QStringLiteral("filters")).object();
    if (!package) {
        package = machine.newObject();
        flash->define(QStringLiteral("filters"), package, avm1::PropertyFlag::DontEnum);
    }
    return package;
}

// What a constructor's argument (undefined when not given) makes a field; a kernel takes the sizes
// given before it.
Value initialValue(Machine &machine, const FilterField &field, const Value &given, const std::vector<Value> &before)
{
    if (field.kind == FieldKind::Kernel) {
        const double count = before.size() >= 2 ? before[0].number() * before[1].number() : 0;
        return kernelFrom(machine, given, quint32(count));
    }
    if (!given.isUndefined())
        return converted(machine, field, given);
    if (field.kind == FieldKind::Matrix)
        return identityMatrix(machine);
    if (field.kind == FieldKind::BevelType)
        return Value(QStringLiteral("inner"));
    return field.kind == FieldKind::Flag ? Value(field.fallback != 0) : Value(field.fallback);
}

// The constructor converts every argument, as Flash does, but a filter made once keeps what it was
// made with when a subclass constructs it again.
InstalledClass installClass(Machine &machine, Object *package, Object *basePrototype, const FilterClass &filterClass)
{
    Object *prototype = machine.newObject(basePrototype);
    Object *constructor = machine.newClass(prototype, [&filterClass](Machine &m, Object *t, Arguments a) {
        std::vector<Value> values;
        for (size_t i = 0; i < filterClass.fields.size(); ++i) {
            const FilterField &field = filterClass.fields[i];
            const Value given = i < a.size() ? a[i] : Value();
            values.push_back(initialValue(m, field, given, values));
        }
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
    Object *package = filtersPackage(machine);
    Object *basePrototype = machine.newObject();
    package->define(QStringLiteral("BitmapFilter"), machine.newClass(basePrototype, {}), avm1::PropertyFlag::DontEnum);
    auto classes = std::make_shared<std::vector<InstalledClass>>();
    for (const FilterClass &filterClass : filterClasses())
        classes->push_back(installClass(machine, package, basePrototype, filterClass));

    const auto classOf = [classes](Machine &m, Object *filter) -> const InstalledClass * {
        for (const InstalledClass &installed : *classes) {
            if (filter && m.instanceOf(Value(filter), installed.constructor))
                return &installed;
        }
        return nullptr;
    };
    machine.defineMethod(basePrototype, QStringLiteral("clone"), [classOf](Machine &m, Object *t, Arguments) {
        const InstalledClass *installed = classOf(m, t);
        return installed ? Value(objectOf(m, *installed, parametersOf(m, *installed->description, t))) : Value();
    });

    const QString name = QStringLiteral("filters");
    movieClipPrototype->define(name, Value(), avm1::PropertyFlag::DontEnum);
    avm1::Property *property = movieClipPrototype->properties().find(name, true);
    property->getter = machine.newFunction([classes](Machine &m, Object *t, Arguments) {
        ScriptClip *clip = ScriptHost::asClip(t);
        std::vector<Value> filters;
        if (clip && clip->object() && clip->object()->filters) {
            for (const FilterParameters &parameters : *clip->object()->filters) {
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
        if (!clip || !clip->object() || !array)
            return Value();
        auto filters = std::make_shared<render::BitmapFilters>();
        for (quint32 i = 0; i < array->length(); ++i) {
            Object *filter = array->element(i).object();
            if (const InstalledClass *installed = classOf(m, filter))
                filters->push_back(parametersOf(m, *installed->description, filter));
        }
        clip->object()->filters = filters->empty() ? nullptr : std::move(filters);
        return Value();
    });
}

} // namespace playback::builtins
