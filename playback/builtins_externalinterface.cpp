/*
 * Turns script values into XML or JavaScript text, turns XML nodes back into script values, and
 * publishes both directions as members of flash.external.ExternalInterface. Encoding starts in
 * toXml or toJs, which pick a form by the value's type and recurse for members and elements.
 * Decoding starts in toAs, which picks by node name and recurses through childrenToAs. The encoder
 * keeps no state but the machine, so the installed functions make a new one for each call. Loops
 * over members, elements and child nodes charge the machine a step per pass and stop early once it
 * is unwinding or refuses the charge.
 */
#include "avm1/machine.h"
#include "playback/builtins.h"

namespace playback::builtins {

namespace {

using avm1::ArrayObject;

// What a standalone player's ExternalInterface has: no container to call, so `available` is false,
// `call` gives null and `addCallback` false, while the XML and JavaScript encoders work as Flash's did.
class ExternalEncoding final
{
public:
    explicit ExternalEncoding(Machine &machine) : m(machine) {}

    // Empty text gives null.
    Value escape(const Value &value) { return replaced(value, escapes, false); }
    // Reads the same table as escape from the coded side to the plain side, so a row added for one
    // direction also serves the other.
    Value unescape(const Value &value) { return replaced(value, escapes, true); }
    // Puts a backslash before each double quote but adds no outer quotes; toJs adds those.
    Value jsQuote(const Value &value) { return replaced(value, quotes, false); }

    // Tests the primitive types first, so that value.object() is reached only by what is left.
    // Nested values come back here through property and elementsToXml.
    QString toXml(const Value &value)
    {
        if (value.isUndefined())
            return QStringLiteral("<undefined/>");
        if (value.isNull())
            return QStringLiteral("<null/>");
        if (value.isBoolean())
            return value.boolean() ? QStringLiteral("<true/>") : QStringLiteral("<false/>");
        if (value.isNumber())
            return QStringLiteral("<number>") + m.toString(value) + QStringLiteral("</number>");
        // escape gives null for empty text, so an empty string is written as the text of null and
        // not as an empty element.
        if (value.isString())
            return QStringLiteral("<string>") + m.toString(escape(value)) + QStringLiteral("</string>");
        Object *object = value.object();
        // new String("ab") has a length of its own, so it goes as an array of two undefined.
        if (asArray(object) || object->properties().find(QStringLiteral("length"), m.caseSensitive()))
            return arrayToXml(value);
        // Tested after the length check, so a function found to have a length property has already
        // gone as an array.
        if (asFunction(object))
            return QStringLiteral("<null/>");
        return objectToXml(value);
    }

    QString arrayToXml(const Value &array) { return elementsToXml(array, 0, QStringLiteral("array"), true); }
    // The first argument is the function's name: the rest are its arguments.
    QString argumentsToXml(const Value &array) { return elementsToXml(array, 1, QStringLiteral("arguments"), false); }

    // A value that holds no object gives an object element with nothing in it.
    QString objectToXml(const Value &value)
    {
        QString text = QStringLiteral("<object>");
        if (Object *object = value.object())
            for (const QString &name : m.enumerableNames(object)) {
                // Reading a member can run script, so the state is checked before each one.
                // Stopping here still closes the element, with the members written so far.
                if (m.unwinding() || !m.chargeSteps(1))
                    break;
                text += property(name, m.getMember(object, name));
            }
        return text + QStringLiteral("</object>");
    }

    // The reverse of toXml for one node: nodeName selects the type and firstChild holds the
    // content of strings and numbers. A name that matches none of the tests gives undefined.
    Value toAs(const Value &node)
    {
        // The type is compared as == compares, so new String("null") matches and an object whose
        // toString gives "null" does not.
        const Value type = m.getMember(node, QStringLiteral("nodeName"));
        const auto is = [&](const char *name) { return m.looseEquals(type, Value(name)); };
        const Value child = m.getMember(node, QStringLiteral("firstChild"));
        if (is("null"))
            return Value::null();
        // For a node named "false" the second test lets it in and is("true") then yields false, so
        // one line serves both names.
        if (is("true") || is("false"))
            return is("true");
        if (is("string"))
            return m.toString(child);
        // Converting an object straight to a number would go by its valueOf, so the child's
        // toString is called first and the text it returns is converted.
        if (is("number")) {
            const Value toString = m.getMember(child, QStringLiteral("toString"));
            return m.toNumber(m.callValue(toString, child, {}));
        }
        if (is("array"))
            return arrayToAs(node);
        if (is("object"))
            return objectToAs(node);
        if (is("arguments"))
            return argumentsToAs(node);
        return {};
    }

    // Arrays are filled by id just as objects are, so the ids and not the order of the nodes
    // decide where elements land. Only arguments go by position.
    Value arrayToAs(const Value &node) { return childrenToAs(node, m.newArray(), true); }
    Value objectToAs(const Value &node) { return childrenToAs(node, m.newObject(), true); }
    Value argumentsToAs(const Value &node) { return childrenToAs(node, m.newArray(), false); }

    // <property id="k">value</property> children become members k; <arguments> children elements in order.
    Object *childrenToAs(const Value &node, Object *result, bool byId)
    {
        const Value children = m.getMember(node, QStringLiteral("childNodes"));
        // Nodes are read through ordinary member lookups, so the length can be any value a script
        // put there. One that converts to zero or less leaves the result empty.
        const int count = m.toInt32(m.getMember(children, QStringLiteral("length")));
        for (int i = 0; i < count && !m.unwinding() && m.chargeSteps(1); ++i) {
            const Value child = m.getMember(children, QString::number(i));
            if (!byId) {
                m.setMember(result, QString::number(i), toAs(child));
                continue;
            }
            // When two children carry the same id, the later one overwrites the earlier. Only the
            // first child of a property element is decoded.
            const Value id = m.getMember(m.getMember(child, QStringLiteral("attributes")), QStringLiteral("id"));
            m.setMember(result, m.toString(id), toAs(m.getMember(child, QStringLiteral("firstChild"))));
        }
        return result;
    }

    // Unlike toXml, this treats only real arrays as arrays: an object that merely has a length is
    // written as an object.
    QString toJs(const Value &value)
    {
        // Entities are decoded before quoting, because decoding can itself produce quotes:
        // a&quot;b becomes a"b and then a\"b. The other order would leave that quote bare and end
        // the literal early.
        if (value.isString())
            return u'"' + m.toString(jsQuote(unescape(value))) + u'"';
        Object *object = value.object();
        // Undefined, null, booleans, numbers and functions go out as their plain text, without
        // quotes.
        if (!object || asFunction(object))
            return m.toString(value);
        if (asArray(object)) {
            QString text = QStringLiteral("[");
            // Read once, so elements added by script while the loop runs are not visited.
            const quint32 length = asArray(object)->length();
            for (quint32 i = 0; i < length && !m.unwinding() && m.chargeSteps(1); ++i)
                text += (i ? QStringLiteral(",") : QString()) + toJs(m.getMember(object, QString::number(i)));
            return text + u']';
        }
        // The round brackets make JavaScript read the braces as an object literal; at the start of
        // a statement they would open a block. Members a = 1 and b = true give ({a:1,b:true}).
        QString text = QStringLiteral("({");
        bool first = true;
        for (const QString &name : m.enumerableNames(object)) {
            if (m.unwinding() || !m.chargeSteps(1))
                break;
            text += (first ? QString() : QStringLiteral(",")) + name + u':' + toJs(m.getMember(object, name));
            first = false;
        }
        return text + QStringLiteral("})");
    }

private:
    struct Replacement
    {
        const char *plain;
        const char *coded;
    };
    // No coded form is the start of another, so at most one row matches at a position and the
    // order of the rows does not matter.
    static constexpr Replacement escapes[] = {
        {"&", "&amp;"}, {"\"", "&quot;"}, {"'", "&apos;"}, {"<", "&lt;"}, {">", "&gt;"},
    };
    static constexpr Replacement quotes[] = {{"\"", "\\\""}};

    // One pass from the left, so "&amp;gt;" unescapes to "&gt;".
    template <size_t N> Value replaced(const Value &value, const Replacement (&table)[N], bool decode)
    {
        const QString text = m.toString(value);
        if (text.isEmpty())
            return Value::null();
        QString result;
        // The step is left out of the loop header because it varies: a match moves i past the
        // whole matched text, otherwise one character is copied. Output is never scanned again, so
        // an ampersand just written by escape is not escaped a second time.
        for (qsizetype i = 0; i < text.size();) {
            bool matched = false;
            for (const Replacement &row : table) {
                const QLatin1String from(decode ? row.coded : row.plain);
                if (QStringView(text).mid(i).startsWith(from)) {
                    result += QLatin1String(decode ? row.plain : row.coded);
                    i += from.size();
                    matched = true;
                    break;
                }
            }
            if (!matched)
                result += text[i++];
        }
        return result;
    }

    QString property(const QString &id, const Value &value)
    {
        return QStringLiteral("<property id=\"") + id + QStringLiteral("\">") + toXml(value) +
               QStringLiteral("</property>");
    }

    // Starts at index first, so an arguments array of length 1 or 0 gives an empty element. With
    // ids, each element is wrapped in a property numbered by its index; without them the values
    // simply follow one another.
    QString elementsToXml(const Value &array, int first, const QString &tag, bool withIds)
    {
        QString text = u'<' + tag + u'>';
        const int length = m.toInt32(m.getMember(array, QStringLiteral("length")));
        for (int i = first; i < length && !m.unwinding() && m.chargeSteps(1); ++i) {
            const Value element = m.getMember(array, QString::number(i));
            text += withIds ? property(QString::number(i), element) : toXml(element);
        }
        return text + QStringLiteral("</") + tag + u'>';
    }

    Machine &m;
};

} // namespace

void installExternalInterface(Machine &machine)
{
    // Only SWF 8 movies see the class's members, as they see `flash`.
    constexpr quint16 member =
        avm1::PropertyFlag::DontEnum | avm1::PropertyFlag::DontDelete | avm1::PropertyFlag::ReadOnly | 0x1000;
    Object *external = flashPackage(machine, QStringLiteral("external"));
    Object *prototype = machine.newObject();
    avm1::FunctionObject *interface =
        machine.newClass(prototype, [](Machine &, Object *, Arguments) { return Value(); });
    external->define(QStringLiteral("ExternalInterface"), interface);

    using Encoder = Value (*)(ExternalEncoding &, Arguments);
    // The lambdas capture nothing, which lets them convert to plain function pointers. The three
    // JavaScript entries share toJs, since it looks at the value itself to choose the form.
    const std::pair<const char *, Encoder> methods[] = {
        {"addCallback", [](ExternalEncoding &, Arguments) { return Value(false); }},
        {"call", [](ExternalEncoding &, Arguments) { return Value::null(); }},
        {"_callIn", [](ExternalEncoding &, Arguments) { return Value(); }},
        {"_callOut", [](ExternalEncoding &, Arguments) { return Value::null(); }},
        {"_evalJS", [](ExternalEncoding &, Arguments) { return Value::null(); }},
        {"_initJS", [](ExternalEncoding &, Arguments) { return Value(); }},
        {"_escapeXML", [](ExternalEncoding &e, Arguments a) { return a.empty() ? Value::null() : e.escape(a[0]); }},
        {"_unescapeXML", [](ExternalEncoding &e, Arguments a) { return a.empty() ? Value::null() : e.unescape(a[0]); }},
        {"_jsQuoteString",
         [](ExternalEncoding &e, Arguments a) { return a.empty() ? Value::null() : e.jsQuote(a[0]); }},
        {"_toXML", [](ExternalEncoding &e, Arguments a) { return Value(e.toXml(argument(a, 0))); }},
        {"_arrayToXML", [](ExternalEncoding &e, Arguments a) { return Value(e.arrayToXml(argument(a, 0))); }},
        {"_argumentsToXML", [](ExternalEncoding &e, Arguments a) { return Value(e.argumentsToXml(argument(a, 0))); }},
        {"_objectToXML", [](ExternalEncoding &e, Arguments a) { return Value(e.objectToXml(argument(a, 0))); }},
        {"_toAS", [](ExternalEncoding &e, Arguments a) { return e.toAs(argument(a, 0)); }},
        {"_arrayToAS", [](ExternalEncoding &e, Arguments a) { return e.arrayToAs(argument(a, 0)); }},
        {"_objectToAS", [](ExternalEncoding &e, Arguments a) { return e.objectToAs(argument(a, 0)); }},
        {"_argumentsToAS", [](ExternalEncoding &e, Arguments a) { return e.argumentsToAs(argument(a, 0)); }},
        {"_toJS", [](ExternalEncoding &e, Arguments a) { return Value(e.toJs(argument(a, 0))); }},
        {"_arrayToJS", [](ExternalEncoding &e, Arguments a) { return Value(e.toJs(argument(a, 0))); }},
        {"_objectToJS", [](ExternalEncoding &e, Arguments a) { return Value(e.toJs(argument(a, 0))); }},
    };
    // The pointer is copied into the closure because the table is a local that is gone when this
    // function returns, while the script functions live on.
    for (const auto &[name, encoder] : methods)
        interface->define(QLatin1String(name),
                          machine.newFunction([encoder = encoder](Machine &m, Object *, Arguments a) {
                              ExternalEncoding encoding(m);
                              return encoder(encoding, a);
                          }),
                          member);
    interface->define(QStringLiteral("available"), false, member);
    interface->define(QStringLiteral("_objectID"), Value::null(), member);
    // These were made along with the class, so the flags are added to those they already have. A
    // name that is not found is passed over.
    for (const char *name : {"prototype", "__proto__", "constructor"})
        if (avm1::Property *property = interface->properties().find(QLatin1String(name), true))
            property->flags |= member;
}

} // namespace playback::builtins
