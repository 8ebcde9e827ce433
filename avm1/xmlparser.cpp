/*
 * Turns XML text into a sequence of ParseListener calls and converts entities in both directions.
 * parse() runs a Reader, which moves one position through the source and picks text() or markup()
 * by whether it stands on a '<'. Text and attribute values pass through unescape() on their way to
 * the listener. The first error stops the run, but calls already made are not taken back, so a
 * listener can hold a partial document.
 */
#include "avm1/xmlparser.h"

#include <algorithm>

namespace avm1::xml {

namespace {

struct NamedEntity
{
    QLatin1StringView name;
    char16_t character;
};

// Used both ways: decodeEntity looks up by name, escape() by character. A new entry therefore
// changes what is written as well as what is read.
constexpr NamedEntity namedEntities[] = {
    {QLatin1StringView("amp"), u'&'},  {QLatin1StringView("lt"), u'<'},    {QLatin1StringView("gt"), u'>'},
    {QLatin1StringView("quot"), u'"'}, {QLatin1StringView("apos"), u'\''},
};

// The longest entity worth looking for a ';' after an '&'.
constexpr qsizetype longestEntity = 10;

bool isWhite(QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

bool allWhite(QStringView text)
{
    for (QChar c : text)
        if (!isWhite(c))
            return false;
    return true;
}

// Takes the part between '&' and ';', so "#65" and "#x41" both give 'A'. Names match by case.
// Without a result, unescape() keeps the source text as it is.
std::optional<char32_t> decodeEntity(QStringView name)
{
    for (const NamedEntity &entity : namedEntities)
        if (name == entity.name)
            return entity.character;
    // Two characters at least, since name[1] is read next to tell hex from decimal.
    if (name.size() < 2 || name[0] != u'#')
        return std::nullopt;
    bool ok = false;
    const uint code = name[1] == u'x' || name[1] == u'X' ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok, 10);
    // Zero and values past the last Unicode code point are refused along with unreadable digits.
    if (!ok || code == 0 || code > 0x10FFFF)
        return std::nullopt;
    return char32_t(code);
}

// Holds only a view of the source and a reference to the listener, so both must outlive run().
class Reader
{
public:
    Reader(QStringView source, bool ignoreWhite, ParseListener &listener)
        : m_source(source), m_ignoreWhite(ignoreWhite), m_listener(listener)
    {
    }

    ParseStatus run()
    {
        // Each step that returns Ok has moved the position forward, which is what ends this loop.
        while (m_position < m_source.size()) {
            const ParseStatus status = m_source[m_position] == u'<' ? markup() : text();
            if (status != ParseStatus::Ok)
                return status;
        }
        // Elements left open are noticed only here, after the listener has received the whole
        // document.
        return m_openNames.empty() ? ParseStatus::Ok : ParseStatus::MissingEndTag;
    }

private:
    bool startsWith(QLatin1StringView prefix) const { return m_source.mid(m_position).startsWith(prefix); }

    // The text from here up to `terminator`, the position moved past it; nullopt when it never comes.
    std::optional<QStringView> upTo(QLatin1StringView terminator)
    {
        // A failed search leaves the position unchanged; the callers turn it into the error for
        // their kind of markup.
        const qsizetype end = m_source.indexOf(terminator, m_position);
        if (end < 0)
            return std::nullopt;
        const QStringView taken = m_source.mid(m_position, end - m_position);
        m_position = end + terminator.size();
        return taken;
    }

    void skipWhite()
    {
        while (m_position < m_source.size() && isWhite(m_source[m_position]))
            ++m_position;
    }

    // Can be empty, which callers must test: the position then has not moved. Stopping at '/' lets
    // "<br/>" yield "br".
    QStringView name()
    {
        const qsizetype begin = m_position;
        while (m_position < m_source.size()) {
            const QChar c = m_source[m_position];
            if (isWhite(c) || c == u'/' || c == u'>' || c == u'=')
                break;
            ++m_position;
        }
        return m_source.mid(begin, m_position - begin);
    }

    ParseStatus text()
    {
        qsizetype end = m_source.indexOf(u'<', m_position);
        if (end < 0)
            end = m_source.size();
        const QStringView raw = m_source.mid(m_position, end - m_position);
        m_position = end;
        // The test looks at the raw text, so a blank written as "&#32;" is kept even when white
        // space is ignored.
        if (!(m_ignoreWhite && allWhite(raw)))
            m_listener.text(unescape(raw));
        return ParseStatus::Ok;
    }

    ParseStatus markup()
    {
        const qsizetype begin = m_position;
        // Comments and CDATA also begin with "<!", so they have to be tried before that shorter
        // prefix. Comments are skipped without telling the listener.
        if (startsWith(QLatin1StringView("<!--"))) {
            m_position += 4;
            return upTo(QLatin1StringView("-->")) ? ParseStatus::Ok : ParseStatus::UnterminatedComment;
        }
        if (startsWith(QLatin1StringView("<![CDATA["))) {
            m_position += 9;
            const std::optional<QStringView> data = upTo(QLatin1StringView("]]>"));
            if (!data)
                return ParseStatus::UnterminatedCdata;
            // CDATA is passed on literally: "&amp;" stays five characters, and blank sections are
            // reported even when white space is ignored.
            m_listener.text(data->toString());
            return ParseStatus::Ok;
        }
        if (startsWith(QLatin1StringView("<!"))) {
            if (!upTo(QLatin1StringView(">")))
                return ParseStatus::UnterminatedDocType;
            // Cut from begin rather than from what upTo() returns, so the listener gets the markup
            // with its "<!" and '>'.
            m_listener.docType(m_source.mid(begin, m_position - begin).toString());
            return ParseStatus::Ok;
        }
        if (startsWith(QLatin1StringView("<?"))) {
            if (!upTo(QLatin1StringView("?>")))
                return ParseStatus::UnterminatedXmlDeclaration;
            m_listener.xmlDeclaration(m_source.mid(begin, m_position - begin).toString());
            return ParseStatus::Ok;
        }
        if (startsWith(QLatin1StringView("</")))
            return endTag();
        return startTag();
    }

    ParseStatus endTag()
    {
        m_position += 2;
        const std::optional<QStringView> inside = upTo(QLatin1StringView(">"));
        if (!inside)
            return ParseStatus::MalformedElement;
        // The emptiness test guards back(). Trimming accepts "</a >", but case counts: "</A>" does
        // not close "<a>".
        if (m_openNames.empty() || inside->trimmed() != m_openNames.back())
            return ParseStatus::UnexpectedEndTag;
        m_openNames.pop_back();
        m_listener.closeElement();
        return ParseStatus::Ok;
    }

    ParseStatus startTag()
    {
        ++m_position;
        const QString elementName = name().toString();
        if (elementName.isEmpty())
            return ParseStatus::MalformedElement;
        // Kept in source order, with repeated names passed on as they come.
        std::vector<std::pair<QString, QString>> attributes;
        for (;;) {
            skipWhite();
            if (m_position >= m_source.size())
                return ParseStatus::MalformedElement;
            if (m_source[m_position] == u'>') {
                ++m_position;
                m_listener.openElement(elementName, attributes);
                m_openNames.push_back(elementName);
                return ParseStatus::Ok;
            }
            // The listener sees the same pair of calls as for "<br></br>". The name never enters
            // m_openNames, as no end tag will follow.
            if (startsWith(QLatin1StringView("/>"))) {
                m_position += 2;
                m_listener.openElement(elementName, attributes);
                m_listener.closeElement();
                return ParseStatus::Ok;
            }
            const QString attributeName = name().toString();
            skipWhite();
            // The empty name also catches a stray '/' or '=', on which name() would not move.
            if (attributeName.isEmpty() || m_position >= m_source.size() || m_source[m_position] != u'=')
                return ParseStatus::MalformedElement;
            ++m_position;
            skipWhite();
            if (m_position >= m_source.size() || (m_source[m_position] != u'"' && m_source[m_position] != u'\''))
                return ParseStatus::MalformedElement;
            const QChar quote = m_source[m_position++];
            // Only the same quote ends the value, so "it's" works within double quotes. Unescaping
            // waits until the end is found, so an "&quot;" inside cannot close it.
            const qsizetype end = m_source.indexOf(quote, m_position);
            if (end < 0)
                return ParseStatus::UnterminatedAttributeValue;
            attributes.emplace_back(attributeName, unescape(m_source.mid(m_position, end - m_position)));
            m_position = end + 1;
        }
    }

    QStringView m_source;
    bool m_ignoreWhite = false;
    ParseListener &m_listener;
    qsizetype m_position = 0;
    // Names of the elements still open, innermost last.
    std::vector<QString> m_openNames;
};

} // namespace

ParseStatus parse(QStringView source, bool ignoreWhite, ParseListener &listener)
{
    return Reader(source, ignoreWhite, listener).run();
}

QString unescape(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            const qsizetype end = text.indexOf(u';', i + 1);
            // The distance counts the '&' but not the ';': "&#x10FFFF;" has 9 and fits. It also
            // rejects the -1 of a missing ';'.
            if (end > i && end - i <= longestEntity) {
                if (const std::optional<char32_t> decoded = decodeEntity(text.mid(i + 1, end - i - 1))) {
                    // Code points above 0xFFFF become two UTF-16 units here.
                    out += QString::fromUcs4(&*decoded, 1);
                    // Continuing after the ';' decodes each entity once: "&amp;lt;" becomes
                    // "&lt;", not "<".
                    i = end;
                    continue;
                }
            }
        }
        out += text[i];
    }
    return out;
}

QString escape(QStringView text)
{
    QString out;
    out.reserve(text.size());
    // One pass over the input, so the '&' of an entity just written is not escaped again and
    // unescape() restores the text.
    for (QChar c : text) {
        const auto entity = std::find_if(std::begin(namedEntities), std::end(namedEntities),
                                         [c](const NamedEntity &named) { return named.character == c.unicode(); });
        if (entity == std::end(namedEntities))
            out += c;
        else
            out += u'&' + entity->name + u';';
    }
    return out;
}

} // namespace avm1::xml
