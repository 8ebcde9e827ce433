/*
 * Converts between Flash's HTML and a text with format runs, in both directions. parseHtml() cuts
 * the markup into tags and the text between them and feeds both to a Reader, which keeps a stack
 * of open tags, each with the complete format in force inside it; a character of text takes the
 * format on top. htmlOf() goes the other way, splitting the text at each "\r" and having
 * paragraphHtml() write the runs that fall into each paragraph.
 */
#include "playback/htmltext.h"

#include <QRegularExpression>

#include <algorithm>
#include <cctype>
#include <optional>

namespace playback {

namespace {

struct Tag
{
    QString name; // lower case
    bool closing = false;
    bool malformed = false;                        // an attribute's value without quotes
    QList<std::pair<QString, QString>> attributes; // names in lower case
};

QString attribute(const Tag &tag, const char *name)
{
    for (const auto &[key, value] : tag.attributes) {
        if (key == QLatin1String(name))
            return value;
    }
    return {};
}

bool hasAttribute(const Tag &tag, const char *name)
{
    return std::any_of(tag.attributes.begin(), tag.attributes.end(),
                       [name](const auto &pair) { return pair.first == QLatin1String(name); });
}

// Takes what stands between the angle brackets. "/p" gives a closing p, and "br/" gives br, since
// the name ends at the slash. An attribute without "=" is not matched and so is ignored.
Tag readTag(const QString &inside)
{
    Tag tag;
    static const QRegularExpression head(QStringLiteral("^\\s*(/?)\\s*([A-Za-z0-9_:-]*)"));
    const QRegularExpressionMatch name = head.match(inside);
    tag.closing = !name.captured(1).isEmpty();
    tag.name = name.captured(2).toLower();
    static const QRegularExpression pairs(
        QStringLiteral("([A-Za-z_:-][A-Za-z0-9_:-]*)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))"));
    auto it = pairs.globalMatch(inside, name.capturedEnd());
    while (it.hasNext()) {
        const QRegularExpressionMatch pair = it.next();
        tag.malformed = tag.malformed || pair.capturedLength(4) > 0;
        // At most one of the two quoted groups has matched and the other is empty, so joining them
        // gives the value for either kind of quotes.
        tag.attributes.append({pair.captured(1).toLower(), pair.captured(2) + pair.captured(3)});
    }
    return tag;
}

// "&lt;" and the like, and numeric ones; an entity Flash does not know stays as written.
qsizetype readEntity(const QString &html, qsizetype at, QString &out)
{
    const qsizetype end = html.indexOf(u';', at);
    // A semicolon too far off belongs to the text, so the "&" is written as itself and reading
    // goes on right after it. The limit leaves room for a name of nine characters.
    if (end < 0 || end - at > 10) {
        out += u'&';
        return at + 1;
    }
    const QString name = html.mid(at + 1, end - at - 1);
    // clang-format off
    static const std::pair<const char *, char16_t> named[] = {
        {"lt", u'<'}, {"gt", u'>'}, {"amp", u'&'}, {"quot", u'"'}, {"apos", u'\''}, {"nbsp", u'\u00a0'},
    };
    // clang-format on
    for (const auto &[entity, character] : named) {
        if (name == QLatin1String(entity)) {
            out += QChar(character);
            return end + 1;
        }
    }
    if (name.startsWith(u'#')) {
        bool ok = false;
        const uint code = name.startsWith(QLatin1String("#x"), Qt::CaseInsensitive) ? name.mid(2).toUInt(&ok, 16)
                                                                                    : name.mid(1).toUInt(&ok);
        // The code must fit one UTF-16 unit: "&#65;" and "&#x41;" both give "A", while "&#0;" and
        // anything above 0xFFFF stay as written.
        if (ok && code > 0 && code <= 0xFFFF) {
            out += QChar(char16_t(code));
            return end + 1;
        }
    }
    out += u'&';
    return at + 1;
}

// A signed size is relative to the enclosing one: at 12, "+2" gives 14, "-3" gives 9 and "20"
// gives 20. What is no whole number, such as "1.5", leaves the size at 12.
int sizeOf(const QString &given, int current)
{
    bool ok = false;
    const int number = given.trimmed().toInt(&ok);
    if (!ok)
        return current;
    return given.trimmed().startsWith(u'+') || given.trimmed().startsWith(u'-') ? current + number : number;
}

// "#" and hex digits after any white space, the last six of them counting; without any digit the
// colour stays the enclosing one.
std::optional<quint32> colorOf(const QString &given)
{
    if (!given.startsWith(u'#'))
        return std::nullopt;
    qsizetype at = 1;
    while (at < given.size() && given[at].isSpace())
        ++at;
    quint32 rgb = 0;
    const qsizetype first = at;
    for (; at < given.size(); ++at) {
        const int digit = QStringView(given).mid(at, 1).toInt(nullptr, 16);
        if (!isxdigit(given[at].toLatin1()))
            break;
        // Each digit pushes the earlier ones up by four bits and the mask drops those beyond six,
        // so "#1234567" gives 0x234567 and "#F" gives 0x00000F.
        rgb = (rgb << 4 | quint32(digit)) & 0xFFFFFF;
    }
    return at > first ? std::optional<quint32>(rgb) : std::nullopt;
}

// The caller passes a copy of the enclosing format, so what a tag does not set is inherited. A tag
// without a branch here changes nothing.
void applyTag(const Tag &tag, RunFormat &format, bool beforeSwf8)
{
    const QString &name = tag.name;
    if (name == QLatin1String("b")) {
        format.bold = true;
    } else if (name == QLatin1String("i")) {
        format.italic = true;
    } else if (name == QLatin1String("u")) {
        format.underline = true;
    } else if (name == QLatin1String("li")) {
        format.bullet = true;
    } else if (name == QLatin1String("a")) {
        format.url = attribute(tag, "href");
        format.target = attribute(tag, "target");
    } else if (name == QLatin1String("p") && hasAttribute(tag, "align")) {
        const QString align = attribute(tag, "align").toLower();
        constexpr const char *aligns[] = {"left", "right", "center", "justify"};
        for (int i = 0; i < 4; ++i) {
            // The index is cast straight to swf::TextAlign, so the list must keep that enum's
            // order, as the one in paragraphHtml() must. An unknown value keeps the enclosing
            // alignment.
            if (align == QLatin1String(aligns[i]))
                format.align = swf::TextAlign(i);
        }
    } else if (name == QLatin1String("font")) {
        if (hasAttribute(tag, "face"))
            format.font = attribute(tag, "face");
        if (hasAttribute(tag, "size"))
            format.size = sizeOf(attribute(tag, "size"), format.size);
        if (const std::optional<quint32> color = colorOf(attribute(tag, "color")))
            format.color = *color;
        if (hasAttribute(tag, "letterspacing"))
            format.letterSpacing = attribute(tag, "letterspacing").toDouble();
        if (hasAttribute(tag, "kerning") && !beforeSwf8)
            format.kerning = attribute(tag, "kerning").toInt() != 0;
    } else if (name == QLatin1String("textformat")) {
        const auto number = [&tag](const char *key, int &slot) {
            // A value that is present but no whole number sets 0, which is what toInt() gives on
            // failure; an absent one inherits.
            if (hasAttribute(tag, key))
                slot = attribute(tag, key).toInt();
        };
        number("leftmargin", format.leftMargin);
        number("rightmargin", format.rightMargin);
        number("indent", format.indent);
        number("blockindent", format.blockIndent);
        number("leading", format.leading);
        if (hasAttribute(tag, "tabstops")) {
            // The list replaces the enclosing stops instead of adding to them; "40,,80" gives just
            // 40 and 80.
            format.tabStops.clear();
            for (const QString &stop : attribute(tag, "tabstops").split(u',', Qt::SkipEmptyParts))
                format.tabStops.push_back(stop.trimmed().toInt());
        }
    }
}

// Only spaces, tabs and line ends condense; other white space stays.
bool isCondensed(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

class Reader
{
public:
    explicit Reader(const RunFormat &base, const HtmlReading &reading)
        : m_multiline(reading.multiline), m_condense(reading.condenseWhite), m_beforeSwf8(reading.beforeSwf8)
    {
        // The bottom entry holds the base format and is never popped, so m_stack.back() is valid
        // for text outside every tag.
        m_stack.push_back({{}, base});
    }

    void text(QChar c)
    {
        if (m_condense && isCondensed(c)) {
            const bool paragraphStart = m_result.text.isEmpty() || m_result.text.endsWith(u'\r');
            // Take "a" and a space, then a tag, then a space and "c". Before SWF 8 both spaces
            // stay, because tag() clears m_nodeWhite between them. From then on the text gathered
            // so far decides: it already ends in a space, so the second one is dropped.
            if (m_beforeSwf8 ? !m_nodeWhite : !m_result.text.endsWith(u' ') && !paragraphStart)
                add(u' ');
            m_nodeWhite = true;
            return;
        }
        m_nodeWhite = false;
        add(c == u'\n' ? QChar(u'\r') : c);
    }

    void tag(const Tag &tag)
    {
        m_nodeWhite = false;
        const bool paragraph = tag.name == QLatin1String("p") || tag.name == QLatin1String("li");
        if (tag.name == QLatin1String("br") && !tag.closing) {
            if (m_multiline)
                add(u'\r');
            return;
        }
        if (tag.closing) {
            // A paragraph's end takes the format of the text before it.
            const RunFormat ended = m_result.runs.empty() ? m_stack.back().second : m_result.runs.back().format;
            // The search runs from the innermost tag outwards and stops short of the bottom entry.
            // Without a match the stack stays as it is.
            for (auto it = m_stack.rbegin(); it != m_stack.rend() - 1; ++it) {
                if (it->first == tag.name) {
                    // std::next(it).base() points at the matched entry itself, so it goes along
                    // with whatever was left open inside it: with p, b and i open, closing b
                    // removes b and i.
                    m_stack.erase(std::next(it).base(), m_stack.end());
                    break;
                }
            }
            // The line end is added even when no open tag matched. If a paragraph's text is all
            // bold, its line end is bold too, although the b tag is closed by then.
            if (paragraph && m_multiline) {
                add(u'\r', ended);
            }
            return;
        }
        // A list item starts a paragraph of its own; a <p> only ends one.
        if (tag.name == QLatin1String("li") && m_multiline && !m_result.text.isEmpty() &&
            !m_result.text.endsWith(u'\r'))
            add(u'\r');
        RunFormat format = m_stack.back().second;
        applyTag(tag, format, m_beforeSwf8);
        // Pushed even if the tag changed nothing, so that its closing tag finds this entry and not
        // an outer one of the same name.
        m_stack.push_back({tag.name, format});
    }

    HtmlText finish()
    {
        joinRuns(m_result.runs);
        return std::move(m_result);
    }

private:
    void add(QChar c) { add(c, m_stack.back().second); }

    // Grows the last run or starts a new one, so the run lengths add up to the text's length after
    // each character. Finding a format by position, as formatAt() does, counts on that.
    void add(QChar c, const RunFormat &format)
    {
        m_result.text += c;
        if (!m_result.runs.empty() && m_result.runs.back().format == format)
            ++m_result.runs.back().length;
        else
            m_result.runs.push_back({1, format});
    }

    bool m_multiline;
    bool m_condense;
    // Before SWF 8 white space condenses within each text between tags, and at a paragraph's start to
    // a space rather than to nothing.
    bool m_beforeSwf8;
    bool m_nodeWhite = false;
    std::vector<std::pair<QString, RunFormat>> m_stack;
    HtmlText m_result;
};

QString escaped(QStringView text)
{
    QString out;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'<':
            out += QLatin1String("&lt;");
            break;
        case u'>':
            out += QLatin1String("&gt;");
            break;
        case u'&':
            out += QLatin1String("&amp;");
            break;
        case u'"':
            out += QLatin1String("&quot;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString number(double value) { return QString::number(value, 'g', 15); }

// Bits above the low 24 are dropped and short values padded: 0xFF gives "#0000FF".
QString colorName(quint32 rgb) { return u'#' + QString::number(rgb & 0xFFFFFF, 16).rightJustified(6, u'0').toUpper(); }

// The <FONT> attributes of `format` that differ from `outer`, all of them without one.
QString fontAttributes(const RunFormat &format, const RunFormat *outer)
{
    // An empty result also means that the two formats agree in everything compared here.
    // paragraphHtml() uses that as its test for reusing an open tag, so an attribute added here
    // takes part in the nesting as well.
    QString out;
    if (!outer || outer->font != format.font)
        out += QStringLiteral(" FACE=\"%1\"").arg(escaped(format.font));
    if (!outer || outer->size != format.size)
        out += QStringLiteral(" SIZE=\"%1\"").arg(format.size);
    if (!outer || outer->color != format.color)
        out += QStringLiteral(" COLOR=\"%1\"").arg(colorName(format.color));
    if (!outer || outer->letterSpacing != format.letterSpacing)
        out += QStringLiteral(" LETTERSPACING=\"%1\"").arg(number(format.letterSpacing));
    if (!outer || outer->kerning != format.kerning)
        out += QStringLiteral(" KERNING=\"%1\"").arg(format.kerning ? 1 : 0);
    return out;
}

QString textFormatAttributes(const RunFormat &format)
{
    QString out;
    const std::pair<const char *, int> numbers[] = {{"LEFTMARGIN", format.leftMargin},
                                                    {"RIGHTMARGIN", format.rightMargin},
                                                    {"INDENT", format.indent},
                                                    {"BLOCKINDENT", format.blockIndent},
                                                    {"LEADING", format.leading}};
    for (const auto &[name, value] : numbers) {
        // Zeros are left out, so a format without margins, indents, leading or tab stops yields an
        // empty string and paragraphHtml() writes no wrapper.
        if (value != 0)
            out += QStringLiteral(" %1=\"%2\"").arg(QLatin1String(name)).arg(value);
    }
    if (!format.tabStops.empty()) {
        QStringList stops;
        for (const qint32 stop : format.tabStops)
            stops.append(QString::number(stop));
        out += QStringLiteral(" TABSTOPS=\"%1\"").arg(stops.join(u','));
    }
    return out;
}

// A run ends before the position where the next begins: with lengths 3 and 2, position 3 is in the
// second. A position past the end gets the last run's format, so runs must not be empty.
const RunFormat &formatAt(const std::vector<FormatRun> &runs, qsizetype at)
{
    qsizetype start = 0;
    for (const FormatRun &run : runs) {
        if (at < start + run.length)
            return run.format;
        start += run.length;
    }
    return runs.back().format;
}

// A run's text inside the link and style tags of its format.
QString styled(const RunFormat &format, QStringView text)
{
    QString open;
    QString close;
    if (!format.url.isEmpty()) {
        open += QStringLiteral("<A HREF=\"%1\" TARGET=\"%2\">").arg(escaped(format.url), escaped(format.target));
        close.prepend(QStringLiteral("</A>"));
    }
    const std::pair<bool, const char *> styles[] = {{format.bold, "B"}, {format.italic, "I"}, {format.underline, "U"}};
    for (const auto &[on, name] : styles) {
        if (on) {
            open += QStringLiteral("<%1>").arg(QLatin1String(name));
            close.prepend(QStringLiteral("</%1>").arg(QLatin1String(name)));
        }
    }
    return open + escaped(text) + close;
}

// end is the position of the paragraph's "\r", or the text's size when there is none. Alignment,
// bullet and the wrapper's margins come from the format at begin alone.
QString paragraphHtml(const QString &text, const std::vector<FormatRun> &runs, qsizetype begin, qsizetype end)
{
    const RunFormat &first = formatAt(runs, begin);
    constexpr const char *aligns[] = {"LEFT", "RIGHT", "CENTER", "JUSTIFY"};
    QString out = first.bullet ? QStringLiteral("<LI>")
                               : QStringLiteral("<P ALIGN=\"%1\">").arg(QLatin1String(aligns[int(first.align)]));
    out += QStringLiteral("<FONT%1>").arg(fontAttributes(first, nullptr));
    // Flash nests a <FONT> with what changes for each run, and closes back to an outer one when a run
    // has the face, size, colour and spacing it had.
    // The line end that closes the paragraph is written too, as a run of its own format without text.
    std::vector<const RunFormat *> fonts{&first};
    const qsizetype reach = end < text.size() ? end + 1 : end;
    qsizetype start = 0;
    for (const FormatRun &run : runs) {
        const qsizetype from = std::max(start, begin);
        const qsizetype to = std::min(start + run.length, reach);
        // Counted before the skip below, so that runs ahead of the paragraph still move the
        // position on.
        start += run.length;
        if (from >= to)
            continue;
        const RunFormat &format = run.format;
        const auto same = std::find_if(fonts.rbegin(), fonts.rend(), [&format](const RunFormat *outer) {
            return fontAttributes(format, outer).isEmpty();
        });
        // With sizes 12, 20 and 12 and nothing else changing, the second run opens a nested tag,
        // and the third closes it and goes on in the first.
        if (same != fonts.rend()) {
            for (auto closed = fonts.rbegin(); closed != same; ++closed)
                out += QStringLiteral("</FONT>");
            // same.base() is the entry just after the match, so the match itself stays open.
            fonts.erase(same.base(), fonts.end());
        } else {
            out += QStringLiteral("<FONT%1>").arg(fontAttributes(format, fonts.back()));
            fonts.push_back(&format);
        }
        // For a run that covers just the line end, from equals end and the length is 0, so its
        // style tags enclose nothing.
        out += styled(format, QStringView(text).mid(from, std::min(to, end) - from));
    }
    for (size_t i = 1; i < fonts.size(); ++i)
        out += QStringLiteral("</FONT>");
    out += QStringLiteral("</FONT>");
    out += first.bullet ? QStringLiteral("</LI>") : QStringLiteral("</P>");
    const QString wrapper = textFormatAttributes(first);
    return wrapper.isEmpty() ? out : QStringLiteral("<TEXTFORMAT%1>%2</TEXTFORMAT>").arg(wrapper, out);
}

} // namespace

HtmlText parseHtml(const QString &html, const RunFormat &base, const HtmlReading &reading)
{
    Reader reader(base, reading);
    // The text between two tags, entities decoded, and whether it is all white space.
    QString node;
    const auto endNode = [&] {
        // Judged after decoding: a no-break space from "&nbsp;" is not among the characters that
        // condense, so it keeps the text from being dropped.
        const bool white = std::all_of(node.begin(), node.end(), isCondensed);
        if (!(reading.beforeSwf8 && white)) {
            for (const QChar c : std::as_const(node))
                reader.text(c);
        }
        node.clear();
    };
    qsizetype i = 0;
    while (i < html.size()) {
        const QChar c = html[i];
        if (c == u'<') {
            const qsizetype end = html.indexOf(u'>', i);
            // A tag that is never closed ends the reading; the text before it still goes out
            // through the last endNode().
            if (end < 0)
                break;
            const Tag tag = readTag(html.mid(i + 1, end - i - 1));
            // Flash reads the markup as XML: a value without quotes leaves no text at all.
            if (tag.malformed)
                return {};
            // The text gathered so far must go out first, while the format it belongs to is still
            // on top of the stack.
            endNode();
            reader.tag(tag);
            i = end + 1;
        } else if (c == u'&') {
            i = readEntity(html, i, node);
        } else {
            // A line end of either kind, or both, is one paragraph's end.
            const bool crlf = c == u'\r' && i + 1 < html.size() && html[i + 1] == u'\n';
            node += c;
            i += crlf ? 2 : 1;
        }
    }
    endNode();
    return reader.finish();
}

QString htmlOf(const QString &text, const std::vector<FormatRun> &runs)
{
    // No text has no paragraph either.
    if (text.isEmpty())
        return {};
    QString out;
    qsizetype begin = 0;
    while (true) {
        const qsizetype end = text.indexOf(u'\r', begin);
        const qsizetype stop = end < 0 ? text.size() : end;
        out += paragraphHtml(text, runs, begin, stop);
        // A "\r" at the very end closes the last paragraph and opens no other: "a\rb\r" gives two
        // paragraphs, while "a\r\rb" gives three with an empty one between.
        if (end < 0 || end + 1 == text.size())
            break;
        begin = end + 1;
    }
    return out;
}

} // namespace playback
