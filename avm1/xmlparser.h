#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace avm1::xml {

// XML.status as Flash set it for each kind of malformed input.
enum class ParseStatus : int {
    Ok = 0,
    UnterminatedCdata = -2,
    UnterminatedXmlDeclaration = -3,
    UnterminatedDocType = -4,
    UnterminatedComment = -5,
    MalformedElement = -6,
    UnterminatedAttributeValue = -8,
    MissingEndTag = -9,
    UnexpectedEndTag = -10,
};

// What the parser reports, in document order; the caller builds its own nodes from them.
class ParseListener
{
public:
    virtual ~ParseListener() = default;
    // Attributes in the order they were written.
    virtual void openElement(const QString &name, const std::vector<std::pair<QString, QString>> &attributes) = 0;
    virtual void closeElement() = 0;
    virtual void text(const QString &value) = 0;
    virtual void xmlDeclaration(const QString &declaration) = 0;
    virtual void docType(const QString &declaration) = 0;
};

// Flash's lenient reading: entities it knows are decoded, others kept as written; comments dropped;
// on a fault it stops there, keeping what it read. With ignoreWhite, text of white space only is dropped.
ParseStatus parse(QStringView source, bool ignoreWhite, ParseListener &listener);

// &amp; &lt; &gt; &quot; &apos; and character references decoded; anything else kept as it is.
QString unescape(QStringView text);
// toString's escaping of text and attribute values.
QString escape(QStringView text);

} // namespace avm1::xml
