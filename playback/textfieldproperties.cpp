/*
 * Pairs the names scripts use for a text field's settings with functions that read and write them
 * on `EditTextData`. Templates build the rows that map onto a single member, and hand-written
 * pairs cover the settings that need converting. TextFields::defineSetting binds the rows to a
 * field's script object and runs a setter through TextFields::edit, so the data a setter changes
 * is a fresh copy that then replaces the field's old one. The machine is passed in for converting
 * script values.
 */
#include "playback/textfieldproperties.h"

#include "avm1/machine.h"
#include "playback/edittext.h"

namespace playback {

namespace {

using avm1::Machine;
using avm1::Value;

// The member is a template argument, not a captured variable: a lambda without captures converts
// to the plain function pointers a row holds.
template <bool EditTextData::*member> constexpr TextFieldProperty flag(const char *name)
{
    return {name, [](Machine &, const EditTextData &d) { return Value(d.*member); },
            [](Machine &m, EditTextData &d, const Value &v) { d.*member = m.toBoolean(v); }};
}

// With `inverted` the property is the opposite of the stored flag. Setting `selectable` to true
// stores true != true, so `noSelect` becomes false, and reading gives false != true, which is true
// again.
template <bool swf::DefineEditText::*member, bool inverted = false>
constexpr TextFieldProperty tagFlag(const char *name)
{
    return {name, [](Machine &, const EditTextData &d) { return Value(d.field.*member != inverted); },
            [](Machine &m, EditTextData &d, const Value &v) { d.field.*member = m.toBoolean(v) != inverted; }};
}

template <quint32 EditTextData::*member> constexpr TextFieldProperty colour(const char *name)
{
    // A write keeps the low 24 bits, so -1 is stored as 0xFFFFFF and reads back as 16777215.
    return {name, [](Machine &, const EditTextData &d) { return Value(double(d.*member)); },
            [](Machine &m, EditTextData &d, const Value &v) { d.*member = quint32(m.toInt32(v)) & 0xFFFFFF; }};
}

Value textColor(Machine &, const EditTextData &d)
{
    // A field without a colour of its own reads as black, 0. Alpha has no place in the number
    // returned.
    const swf::Rgba c = d.field.color.value_or(swf::Rgba{0, 0, 0, 255});
    return double(c.r << 16 | c.g << 8 | c.b);
}

void setTextColor(Machine &m, EditTextData &d, const Value &v)
{
    // The casts to quint8 cut out one byte each: 0x336699 gives 0x33, 0x66 and 0x99, and bits
    // above the 24th are dropped. Alpha becomes 255, whatever it was before.
    const quint32 rgb = quint32(m.toInt32(v));
    d.field.color = swf::Rgba{quint8(rgb >> 16), quint8(rgb >> 8), quint8(rgb), 255};
}

Value type(Machine &, const EditTextData &d) { return QString::fromLatin1(d.field.readOnly ? "dynamic" : "input"); }

// Only the two names Flash knows change the type.
void setType(Machine &m, EditTextData &d, const Value &v)
{
    // Case is ignored here, so "INPUT" makes the field editable; `choice` below compares names
    // exactly.
    const QString name = m.toString(v).toLower();
    if (name == QLatin1String("input") || name == QLatin1String("dynamic"))
        d.field.readOnly = name == QLatin1String("dynamic");
}

Value maxChars(Machine &, const EditTextData &d)
{
    // A missing limit and a limit of 0 both mean no limit, and scripts see null for either.
    const quint16 limit = d.field.maxLength.value_or(0);
    return limit ? Value(double(limit)) : Value::null();
}

void setMaxChars(Machine &m, EditTextData &d, const Value &v)
{
    const qint32 limit = m.toInt32(v);
    // Zero and negative numbers remove the limit. Larger ones are capped before narrowing to 16
    // bits: 70000 becomes 65535 instead of wrapping round to 4464.
    d.field.maxLength = limit > 0 ? std::optional<quint16>(quint16(std::min(limit, 0xFFFF))) : std::nullopt;
}

Value variable(Machine &, const EditTextData &d)
{
    return d.field.variableName.isEmpty() ? Value::null() : Value(d.field.variableName);
}

// Null and undefined unbind the field by leaving the name empty. This stores the name alone;
// defineSetting calls bindVariable afterwards to connect the new variable.
void setVariable(Machine &m, EditTextData &d, const Value &v)
{
    d.field.variableName = v.isNullish() ? QString() : m.toString(v);
}

Value restrict(Machine &, const EditTextData &d) { return d.restrict ? Value(*d.restrict) : Value::null(); }

// Null and undefined remove the value altogether, which is distinct from storing an empty string.
void setRestrict(Machine &m, EditTextData &d, const Value &v)
{
    d.restrict = v.isNullish() ? std::nullopt : std::optional<QString>(m.toString(v));
}

Value autoSize(Machine &, const EditTextData &d) { return d.autoSize; }

// true stands for left; anything but a side Flash knows, in any case, for none.
void setAutoSize(Machine &m, EditTextData &d, const Value &v)
{
    const QString name = v.type() == avm1::Type::Boolean ? QString::fromLatin1(m.toBoolean(v) ? "left" : "none")
                                                         : m.toString(v).toLower();
    // Starting from "none" makes an unknown name switch sizing off, not keep the old side: "RIGHT"
    // ends as "right", "top" as "none".
    d.autoSize = QStringLiteral("none");
    for (const char *side : {"left", "center", "right"}) {
        if (name == QLatin1String(side))
            d.autoSize = name;
    }
}

// A name Flash does not know for the setting leaves it as it was.
template <QString EditTextData::*member, const char *const *names, int count>
constexpr TextFieldProperty choice(const char *name)
{
    return {name, [](Machine &, const EditTextData &d) { return Value(d.*member); },
            [](Machine &m, EditTextData &d, const Value &v) {
                const QString given = m.toString(v);
                for (int i = 0; i < count; ++i) {
                    // The comparison is case-sensitive: "pixel" is taken for `gridFitType`, while
                    // "Pixel" changes nothing.
                    if (given == QLatin1String(names[i]))
                        d.*member = given;
                }
            }};
}

template <double EditTextData::*member> constexpr TextFieldProperty number(const char *name)
{
    // The converted number is stored as it is, with no range applied here.
    return {name, [](Machine &, const EditTextData &d) { return Value(d.*member); },
            [](Machine &m, EditTextData &d, const Value &v) { d.*member = m.toNumber(v); }};
}

// These arrays reach `choice` as bare pointers without their length, so a name added here needs
// the count in its table row raised too.
constexpr const char *aliasings[] = {"normal", "advanced"};
constexpr const char *gridFits[] = {"none", "pixel", "subpixel"};

// clang-format off
constexpr TextFieldProperty properties[] = {
    tagFlag<&swf::DefineEditText::border>("border"),
    flag<&EditTextData::background>("background"),
    colour<&EditTextData::borderColor>("borderColor"),
    colour<&EditTextData::backgroundColor>("backgroundColor"),
    {"textColor", textColor, setTextColor},
    tagFlag<&swf::DefineEditText::multiline>("multiline"),
    tagFlag<&swf::DefineEditText::wordWrap>("wordWrap"),
    tagFlag<&swf::DefineEditText::noSelect, true>("selectable"),
    tagFlag<&swf::DefineEditText::password>("password"),
    tagFlag<&swf::DefineEditText::useOutlines>("embedFonts"),
    tagFlag<&swf::DefineEditText::html>("html"),
    flag<&EditTextData::condenseWhite>("condenseWhite"),
    flag<&EditTextData::mouseWheelEnabled>("mouseWheelEnabled"),
    {"type", type, setType},
    {"maxChars", maxChars, setMaxChars},
    {"variable", variable, setVariable},
    {"restrict", restrict, setRestrict},
    {"autoSize", autoSize, setAutoSize},
    choice<&EditTextData::antiAliasType, aliasings, 2>("antiAliasType"),
    choice<&EditTextData::gridFitType, gridFits, 3>("gridFitType"),
    number<&EditTextData::thickness>("thickness"),
    number<&EditTextData::sharpness>("sharpness"),
};
// clang-format on

} // namespace

// The span views a table that lives as long as the program. The functions made by defineSetting
// keep references to its rows and rely on that.
std::span<const TextFieldProperty> textFieldProperties() { return properties; }

} // namespace playback
