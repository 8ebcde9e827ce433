/*
 * Checks the XML reader and the escaping of text. The reader pushes events into a listener while
 * it scans and returns a status at the end; the listener here turns each event into a word, so a
 * whole parse can be compared as one string. Rows with broken input fix both the status and the
 * events sent before the fault. The escaping rows are run in both directions.
 */
#include "avm1/xmlparser.h"

#include <QTest>

using avm1::xml::ParseStatus;

// Lets a ParseStatus travel through QVariant and the test table; it has to stand at global scope,
// before the first use in addColumn and QFETCH.
Q_DECLARE_METATYPE(ParseStatus)

namespace {

// What the reader reported, one word per event: <name a=v>, </>, "text", ?declaration, !doctype.
class EventLog final : public avm1::xml::ParseListener
{
public:
    // Attributes are written in the order the reader hands them over and without quotes, so y =
    // "2" in the source shows as y=2 whichever quotes were used.
    void openElement(const QString &name, const std::vector<std::pair<QString, QString>> &attributes) override
    {
        QString tag = u'<' + name;
        for (const auto &[key, value] : attributes)
            tag += u' ' + key + u'=' + value;
        events << tag + u'>';
    }
    // The event carries no name; which element was closed follows from the nesting of the earlier
    // words.
    void closeElement() override { events << QStringLiteral("</>"); }
    void text(const QString &value) override { events << u'"' + value + u'"'; }
    void xmlDeclaration(const QString &declaration) override { events << u'?' + declaration; }
    void docType(const QString &declaration) override { events << u'!' + declaration; }

    // Grows in the order of the calls, which is what makes the order of events part of each check.
    QStringList events;
};

} // namespace

// The reader of XML.parseXML: Flash's status for each malformed input, and what it kept up to the fault.
class tst_Avm1Xml final : public QObject
{
    Q_OBJECT

private slots:
    void readsAsFlashRead_data();
    void readsAsFlashRead();
    void escapesAsFlashWrote_data();
    void escapesAsFlashWrote();
};

void tst_Avm1Xml::readsAsFlashRead_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("ignoreWhite");
    QTest::addColumn<ParseStatus>("status");
    QTest::addColumn<QString>("events");

    // Goes through fromUtf8 so that the rows below can be plain literals.
    const auto row = [](const char *name, const char *source, bool ignoreWhite, ParseStatus status,
                        const char *events) {
        QTest::newRow(name) << QString::fromUtf8(source) << ignoreWhite << status << QString::fromUtf8(events);
    };
    row("an empty document", "", false, ParseStatus::Ok, "");
    // An element closed in its own tag, such as <b/>, reports an opening and a closing like any
    // other.
    row("nested elements and text", "<a>x<b/></a>", false, ParseStatus::Ok, "<a> \"x\" <b> </> </>");
    row("attributes in either quotes", "<a x='1' y = \"2\"/>", false, ParseStatus::Ok, "<a x=1 y=2> </>");
    row("white space kept", "<a> <b/>\n</a>", false, ParseStatus::Ok, "<a> \" \" <b> </> \"\n\" </>");
    row("white space dropped on request", "<a> <b/>\n</a>", true, ParseStatus::Ok, "<a> <b> </> </>");
    // Only text made up wholly of white space is dropped; blanks beside a word are kept, even with
    // the flag set.
    row("white space around words stays", " x ", true, ParseStatus::Ok, "\" x \"");
    row("comments dropped", "<!--c-->x<!---->", false, ParseStatus::Ok, "\"x\"");
    row("character data as written", "<![CDATA[<a>&amp;]]>", false, ParseStatus::Ok, "\"<a>&amp;\"");
    row("declaration and doctype", "<?xml version='1.0'?><!DOCTYPE d>", false, ParseStatus::Ok,
        "?<?xml version='1.0'?> !<!DOCTYPE d>");
    row("known entities decoded", "&lt;&gt;&amp;&quot;&apos;&#65;&#x42;", false, ParseStatus::Ok, "\"<>&\"'AB\"");
    // An ampersand that starts no known entity stays in the text and is not an error.
    row("unknown entities kept", "&thing; && &#; &", false, ParseStatus::Ok, "\"&thing; && &#; &\"");
    row("entities in attributes", "<a v='&amp;&#39;'/>", false, ParseStatus::Ok, "<a v=&'> </>");
    // The element opened before the fault has been reported already, while the unfinished
    // character data is not.
    row("character data left open", "<a><![CDATA[x", false, ParseStatus::UnterminatedCdata, "<a>");
    row("declaration left open", "<?xml", false, ParseStatus::UnterminatedXmlDeclaration, "");
    row("doctype left open", "<!DOCTYPE d", false, ParseStatus::UnterminatedDocType, "");
    row("comment left open", "x<!-- c", false, ParseStatus::UnterminatedComment, "\"x\"");
    row("a tag with no name", "<>", false, ParseStatus::MalformedElement, "");
    // A tag is reported once it has been read to its end, so a fault inside it leaves no event for
    // that element.
    row("an attribute with no value", "<a b>", false, ParseStatus::MalformedElement, "");
    row("an attribute value unquoted", "<a b=1>", false, ParseStatus::MalformedElement, "");
    row("a tag cut short", "<a b='1'", false, ParseStatus::MalformedElement, "");
    row("an attribute value left open", "<a b='1>", false, ParseStatus::UnterminatedAttributeValue, "");
    // No closing word is made up for the element left open: <a> has none in the expected events.
    row("an element left open", "<a><b></b>", false, ParseStatus::MissingEndTag, "<a> <b> </>");
    row("an end tag of another element", "<a></b>", false, ParseStatus::UnexpectedEndTag, "<a>");
    row("an end tag with nothing open", "x</a>", false, ParseStatus::UnexpectedEndTag, "\"x\"");
}

void tst_Avm1Xml::readsAsFlashRead()
{
    QFETCH(QString, source);
    QFETCH(bool, ignoreWhite);
    QFETCH(ParseStatus, status);
    QFETCH(QString, events);

    // A fresh log for each row, since events are only ever appended.
    EventLog log;
    // A wrong status ends the test here, before the events are compared.
    QCOMPARE(avm1::xml::parse(source, ignoreWhite, log), status);
    QCOMPARE(log.events.join(u' '), events);
}

void tst_Avm1Xml::escapesAsFlashWrote_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");

    QTest::newRow("markup characters") << "<a b=\"c\" d='e'>&"
                                       << "&lt;a b=&quot;c&quot; d=&apos;e&apos;&gt;&amp;";
    QTest::newRow("other text as it is") << "Название é"
                                         << "Название é";
}

void tst_Avm1Xml::escapesAsFlashWrote()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);

    // The escaped text must also read back to the original, so the two functions are held to the
    // same set of entities.
    QCOMPARE(avm1::xml::escape(text), escaped);
    QCOMPARE(avm1::xml::unescape(escaped), text);
}

QTEST_GUILESS_MAIN(tst_Avm1Xml)
#include "tst_avm1xml.moc"
