/*
 * Checks text layout and Flash's HTML text with fixed inputs and hand-computed results. The layout
 * tests run layOutText with a made-up font of round widths, then look at where lines break, where
 * they stand and how large the whole is. The HTML tests turn markup into text and format runs with
 * parseHtml, and writeHtml sends those runs on through htmlOf to compare the markup that comes
 * back. Each _data slot supplies the rows for the slot of the same name.
 */
#include "playback/fontmetrics.h"
#include "playback/htmltext.h"
#include "playback/textlayout.h"

#include <QtTest>

using namespace playback;

namespace {

// A font of an em of 1024 units: 'i' a quarter em wide, 'm' a whole one, space half of one.
FontMetrics testFont()
{
    swf::DefineFont font;
    // The units depend on the version: a DefineFont3 font has 20 times as many to the em, which
    // would change the widths the rows expect.
    font.version = 2;
    font.name = QStringLiteral("Test");
    font.codes = {u'i', u'm', u' '};
    swf::FontLayout layout;
    layout.ascent = 800;
    layout.descent = 224;
    layout.leading = 512;
    // Runs parallel to the codes above: the first width belongs to 'i', the second to 'm', the
    // third to the space. A new character needs an entry in both lists.
    layout.advances = {256, 1024, 512};
    font.layout = layout;
    font.hasLayout = true;
    return FontMetrics::fromDefineFont(font);
}

TextStyle style(int size, swf::TextAlign align = swf::TextAlign::Left, int leading = 0, bool bullet = false)
{
    TextStyle result;
    result.size = size;
    result.align = align;
    result.leading = leading;
    result.bullet = bullet;
    return result;
}

// The format that parsing starts from. Its font and size reappear in the FONT tags that writeHtml
// expects, so a change here must be made there too.
RunFormat plain()
{
    RunFormat format;
    format.font = QStringLiteral("Noto Sans");
    format.size = 6;
    return format;
}

} // namespace

class TextLayoutTest : public QObject
{
    Q_OBJECT

private slots:
    void lines_data();
    void lines();
    void lineBoxes_data();
    void lineBoxes();
    void readHtml_data();
    void readHtml();
    void writeHtml_data();
    void writeHtml();
};

void TextLayoutTest::lines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("wordWrap");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("textWidth");

    // At 200 twips an 'm' is 200 wide, an 'i' 50, a space 100.
    QTest::newRow("one line") << "mi mi" << 2000 << true << QStringList{"mi mi"} << 600;
    // 200 + 200 + 100 fills the 500 exactly, so the space still fits, and it counts in the width.
    QTest::newRow("a space lets the line break, and stays on it")
        << "mm mm" << 500 << true << QStringList{"mm ", "mm"} << 500;
    // 400 + 100 + 400 is 900, well over the given width, which has no effect without word wrap.
    QTest::newRow("no wrap keeps the line") << "mm mm" << 500 << false << QStringList{"mm mm"} << 900;
    // Two letters take 400 and a third would reach 600, past the 500 allowed.
    QTest::newRow("a word longer than the line breaks between letters")
        << "mmmm" << 500 << true << QStringList{"mm", "mm"} << 400;
    // The stops are 2.7 * 200 = 540 apart. The 'i' ends at 50, the tab moves on to 540, and the
    // 'm' ends at 740.
    QTest::newRow("a tab goes to the next multiple of 2.7 times the size")
        << "i\tm" << 2000 << false << QStringList{"i\tm"} << 740;
    QTest::newRow("each line end makes a paragraph") << "m\rm\ni" << 2000 << false << QStringList{"m", "m", "i"} << 200;
    // The pair is not read as one line end, hence the empty line in the middle.
    QTest::newRow("a line end of both kinds makes two")
        << "m\r\nm" << 2000 << false << QStringList{"m", "", "m"} << 200;
}

void TextLayoutTest::lines()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(bool, wordWrap);
    QFETCH(QStringList, lines);
    QFETCH(int, textWidth);
    const FontMetrics font = testFont();
    // One style covers the whole text. The lambda's return type is spelled out so that it hands
    // back a reference to the local font; left to deduction it would return a copy.
    const TextLayout layout = layOutText(
        text, {{0, text.size(), style(200)}}, width,
        wordWrap, [&font](const TextStyle &) -> const auto & { return font; });
    QStringList laidOut;
    // A line's range can take in the character that ended its paragraph, so those are removed
    // before comparing. Spaces are kept, as the rows check where they end up.
    for (const LaidOutLine &line : layout.lines)
        laidOut << text.mid(line.begin, line.end - line.begin).remove(u'\r').remove(u'\n');
    QCOMPARE(laidOut, lines);
    // The layout's width is that of its widest line: 500 for "mm " over "mm".
    QCOMPARE(layout.width, textWidth);
}

void TextLayoutTest::lineBoxes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("align");
    QTest::addColumn<int>("leading");
    QTest::addColumn<bool>("bullet");
    QTest::addColumn<int>("firstX");
    QTest::addColumn<int>("secondY");
    QTest::addColumn<int>("height");

    // A line is the size and the font's leading high (200 + 100); the format's leading goes between
    // lines, and once under a single line.
    QTest::newRow("left") << "m" << int(swf::TextAlign::Left) << 0 << false << 0 << 0 << 300;
    // The lines are laid out in a width of 1000, so an 'm' of 200 leaves 800, half of it on each
    // side.
    QTest::newRow("centred in the room left") << "m" << int(swf::TextAlign::Center) << 0 << false << 400 << 0 << 300;
    // With its two spaces the text is 400 wide, but x is 1000 - 200, not 600.
    QTest::newRow("right, without the trailing spaces")
        << "m  " << int(swf::TextAlign::Right) << 0 << false << 800 << 0 << 300;
    QTest::newRow("leading under one line") << "m" << int(swf::TextAlign::Left) << 40 << false << 0 << 0 << 340;
    // 35 pixels of 20 twips are 700. Right alignment would have given 800, so the row shows that
    // the bullet overrides it.
    QTest::newRow("a bullet puts the text 35 pixels in, left-aligned")
        << "m" << int(swf::TextAlign::Right) << 0 << true << 700 << 0 << 300;
    // The second line starts at 300 + 40 = 340 and ends at 640. Nothing is added below it, unlike
    // under a single line.
    QTest::newRow("leading between two lines") << "m\rm" << int(swf::TextAlign::Left) << 40 << false << 0 << 340 << 640;
}

void TextLayoutTest::lineBoxes()
{
    QFETCH(QString, text);
    QFETCH(int, align);
    QFETCH(int, leading);
    QFETCH(bool, bullet);
    QFETCH(int, firstX);
    QFETCH(int, secondY);
    QFETCH(int, height);
    const FontMetrics font = testFont();
    const TextLayout layout = layOutText(
        text, {{0, text.size(), style(200, swf::TextAlign(align), leading, bullet)}}, 1000,
        false, [&font](const TextStyle &) -> const auto & { return font; });
    QCOMPARE(layout.lines.front().x, firstX);
    // In the rows with one line this is the same line as the first, which is why they expect 0.
    QCOMPARE(layout.lines.back().y, secondY);
    QCOMPARE(layout.height, height);
}

void TextLayoutTest::readHtml_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("multiline");
    QTest::addColumn<bool>("beforeSwf8");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("bold");

    QTest::newRow("paragraphs end in \\r, the last one too") << "<p>a</p><p>b</p>" << true << false << "a\rb\r"
                                                             << "";
    // No paragraph end follows the last letter here, since no closing tag asks for one.
    QTest::newRow("a line end in the markup ends a paragraph") << "a\nb" << true << false << "a\rb"
                                                               << "";
    QTest::newRow("one line takes no paragraph ends from tags") << "<p>a</p>b<br>c" << false << false << "abc"
                                                                << "";
    QTest::newRow("entities") << "&lt;&amp;&gt;&quot;&#65;&nbsp;" << true << false << "<&>\"A\u00a0"
                              << "";
    QTest::newRow("runs keep their own style") << "Bold and <b>Italic</b> and" << true << false << "Bold and Italic and"
                                               << "Italic";
    // The whole text is lost, even the letter before the faulty tag.
    QTest::newRow("a value without quotes leaves no text") << "a<font color=#00FF00>b</font>" << true << false << ""
                                                           << "";
    QTest::newRow("white space alone between tags stays") << "a<b> </b>b" << true << false << "a b"
                                                          << " ";
    QTest::newRow("before SWF 8 it is dropped") << "a<b> </b>b" << true << true << "ab"
                                                << "";
    // The tag goes but its content stays.
    QTest::newRow("unknown tags are dropped") << "<blink>a</blink>" << true << false << "a"
                                              << "";
}

void TextLayoutTest::readHtml()
{
    QFETCH(QString, html);
    QFETCH(bool, multiline);
    QFETCH(bool, beforeSwf8);
    QFETCH(QString, text);
    QFETCH(QString, bold);
    const HtmlText read = parseHtml(html, plain(), {multiline, false, beforeSwf8});
    QCOMPARE(read.text, text);
    QString boldText;
    // A run stores its length but no position, so its start is the sum of the lengths before it.
    // With runs of 9, 6 and 4 the bold one is read from 9, which gives "Italic". This relies on
    // the runs being in text order without gaps.
    qsizetype start = 0;
    for (const FormatRun &run : read.runs) {
        if (run.format.bold)
            boldText += read.text.mid(start, run.length);
        start += run.length;
    }
    QCOMPARE(boldText, bold);
}

// The expected markup is what comes back after reading and writing, not a copy of the input: tag
// names are in capitals and the defaults are spelled out.
void TextLayoutTest::writeHtml_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("written");

    const QString font =
        QStringLiteral(R"(<FONT FACE="Noto Sans" SIZE="6" COLOR="#000000" LETTERSPACING="0" KERNING="0">)");
    QTest::newRow("no text, no paragraph") << ""
                                           << "";
    // The line end closes one paragraph and does not open a second, empty one.
    QTest::newRow("an empty paragraph") << "\n"
                                        << R"(<P ALIGN="LEFT">)" + font + "</FONT></P>";
    QTest::newRow("an empty bold paragraph keeps its tags")
        << "<b>\ntest\n</b>"
        << R"(<P ALIGN="LEFT">)" + font + R"(<B></B></FONT></P><P ALIGN="LEFT">)" + font + "<B>test</B></FONT></P>";
    // The line end has the plain colour and the text has its own. The outer FONT takes the format
    // of the first run, and the line end leaves an empty inner FONT with just the colour that
    // differs.
    QTest::newRow("a line end in a format of its own")
        << "<font color=\"#111111\">test</font>\n"
        << R"(<P ALIGN="LEFT"><FONT FACE="Noto Sans" SIZE="6" COLOR="#111111" LETTERSPACING="0" KERNING="0">test)"
           R"(<FONT COLOR="#000000"></FONT></FONT></P>)";
    // The bold tag moves inside the inner FONT, whatever the nesting of the input, and the colour
    // is written in capitals.
    QTest::newRow("inner font with the attributes that differ")
        << R"(a<b><font color="#aaaaaa" kerning="1">b</font></b>)"
        << R"(<P ALIGN="LEFT">)" + font + R"(a<FONT COLOR="#AAAAAA" KERNING="1"><B>b</B></FONT></FONT></P>)";
    QTest::newRow("a paragraph each") << "<p align=\"center\">a</p><p>b</p>"
                                      << R"(<P ALIGN="CENTER">)" + font + R"(a</FONT></P><P ALIGN="LEFT">)" + font +
                                             "b</FONT></P>";
    // The list item takes the place of the P tag, and the ampersand is escaped again on the way
    // out.
    QTest::newRow("text format and list item")
        << R"(<textformat leftmargin="5" leading="2"><li>a &amp; b</li></textformat>)"
        << R"(<TEXTFORMAT LEFTMARGIN="5" LEADING="2"><LI>)" + font + "a &amp; b</FONT></LI></TEXTFORMAT>";
    QTest::newRow("link") << R"(<a href="http://example.com" target="_blank">x</a>)"
                          << R"(<P ALIGN="LEFT">)" + font +
                                 R"(<A HREF="http://example.com" TARGET="_blank">x</A></FONT></P>)";
}

void TextLayoutTest::writeHtml()
{
    QFETCH(QString, html);
    QFETCH(QString, written);
    HtmlText read = parseHtml(html, plain(), {});
    // Empty markup leaves no runs, so one of length zero is added to give htmlOf a format to work
    // with. The first row expects that to write nothing.
    if (read.runs.empty())
        read.runs.push_back({0, plain()});
    QCOMPARE(htmlOf(read.text, read.runs), written);
}

// Runs with a QCoreApplication alone, so the tests need no display and must not come to depend on
// GUI classes that require one.
QTEST_GUILESS_MAIN(TextLayoutTest)
#include "tst_textlayout.moc"
