#pragma once

#include <QString>

namespace avm1 {

class Object;

enum class Type : quint8 { Undefined, Null, Boolean, Number, String, Object };

// One ActionScript value. Objects are owned by the machine's heap; a value only points at them.
class Value final
{
public:
    Value() noexcept {}
    Value(bool boolean) noexcept : m_type(Type::Boolean), m_boolean(boolean) {}
    Value(double number) noexcept : m_type(Type::Number), m_number(number) {}
    Value(int number) noexcept : m_type(Type::Number), m_number(number) {}
    Value(QString string) noexcept : m_type(Type::String), m_string(std::move(string)) {}
    Value(const char *utf8) : Value(QString::fromUtf8(utf8)) {}
    // A null pointer is the ActionScript null.
    Value(Object *object) noexcept : m_type(object ? Type::Object : Type::Null), m_object(object) {}

    static Value null() { return Value(static_cast<Object *>(nullptr)); }

    Type type() const { return m_type; }
    bool isUndefined() const { return m_type == Type::Undefined; }
    bool isNull() const { return m_type == Type::Null; }
    bool isNullish() const { return m_type == Type::Undefined || m_type == Type::Null; }
    bool isBoolean() const { return m_type == Type::Boolean; }
    bool isNumber() const { return m_type == Type::Number; }
    bool isString() const { return m_type == Type::String; }
    bool isObject() const { return m_type == Type::Object; }

    // Raw accessors: valid only for the matching type.
    bool boolean() const { return m_boolean; }
    double number() const { return m_number; }
    const QString &string() const { return m_string; }
    Object *object() const { return m_type == Type::Object ? m_object : nullptr; }

private:
    Type m_type = Type::Undefined;
    union {
        double m_number = 0;
        bool m_boolean;
        Object *m_object;
    };
    QString m_string;
};

// How Flash prints a number: 15 significant digits, exponent form from 1e15 and below 1e-5.
QString numberToString(double number);
// Number(string) as the given SWF version reads it (hex and octal from 6, lenient zero before 5).
double stringToNumber(QStringView text, int swfVersion);
// parseFloat: the longest number prefix, NaN when there is none.
double parseFloatPrefix(QStringView text);
// ECMAScript ToInt32 / ToUint32 on an already converted number.
qint32 toInt32(double number);
quint32 toUint32(double number);

} // namespace avm1
