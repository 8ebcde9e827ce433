/*
 * Opens the menu window the way the program does and checks what a user would meet: where controls
 * stand, their colours, the start page, tabs, folding sections, hints and clicks. The helpers set
 * the global argument, open a window and wait until it is at rest; the tests then find controls by
 * object name and compare what they read from them. Two data-driven tests share one window and the
 * colour rows share one picture, while the other tests open a window of their own. What changes
 * over time is awaited with the QTRY macros or qWaitFor, not read once.
 */
#include "base/application.h"
#include "base/zafreldemopublic.h"
#include "menu/catalogue.h"
#include "menu/tfrmmain.h"

#include "widgets/expanderpanel.h"
#include "widgets/iconlabel.h"
#include "widgets/linklabel.h"
#include "widgets/officepage.h"
#include "widgets/officepager.h"
#include "widgets/smoothscrollbox.h"

#include <QElapsedTimer>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

#include <memory>

namespace {

// A menu window as the program opens it for `argument`, shown, with its sections settled.
std::unique_ptr<TfrmMain> openWindow(const QString &argument)
{
    // Set before the window is made, because the start page is chosen from this global and not
    // from a parameter.
    Parametro = argument;
    auto window = std::make_unique<TfrmMain>();
    window->show();
    // Null stands for a window that did not come to rest: it was not exposed in time, or a section
    // was still moving when its wait ran out.
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    // findChildren searches the whole tree, so sections on pages that are not showing are awaited
    // too. Without this, a test could read a height in the middle of a movement.
    for (auto *section : window->findChildren<ExpanderPanel *>())
        if (!QTest::qWaitFor([section] { return !section->isChanging(); }))
            return nullptr;
    return window;
}

// Finds a descendant by object name and type together; a name that exists with another type gives
// null. The default type is enough for tests that need just geometry, clicks or a picture.
template <typename T = QWidget> T *control(const QWidget *window, const char *name)
{
    return window->findChild<T *>(QLatin1String(name));
}

// Compares channel by channel with the tolerance included, so 0xC4DCFC with a tolerance of 4
// accepts a red from 192 to 200. Alpha plays no part.
bool near(QColor actual, QRgb expected, int tolerance)
{
    // This constructor ignores the alpha bits, so the expected colours can be written as plain
    // 0xRRGGBB.
    const QColor e(expected);
    return std::abs(actual.red() - e.red()) <= tolerance && std::abs(actual.green() - e.green()) <= tolerance &&
           std::abs(actual.blue() - e.blue()) <= tolerance;
}

// In the section's own coordinates, and read anew at each call because the button moves when the
// section's width changes.
QPoint buttonCentre(const ExpanderPanel *section) { return section->buttonRect().center(); }

// When the application's hint window came and went, read from its own events: polling for them
// would add the poll's interval to both times. The window's first event comes as it is made, just
// before its timer to hide it starts; showing it on screen can take a while longer.
class HintWatch final : public QObject
{
public:
    // A filter on the application object sees the events of every widget, including a hint window
    // that does not exist yet when the watch begins.
    HintWatch() { qApp->installEventFilter(this); }
    ~HintWatch() override { qApp->removeEventFilter(this); }
    // Must run before the first hint event, since both times are measured from here.
    void start() { m_clock.start(); }
    // Milliseconds from start(), to the nanosecond.
    double madeAt = -1;
    // Negative means not seen yet, which no measured time can be, so the tests wait for a value of
    // zero or more.
    double hiddenAt = -1;

protected:
    // Stamps each time once. The first event of the hint window sets madeAt, and the first Hide
    // after that sets hiddenAt; later events change nothing.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // QTipLabel is private to Qt, so the window is recognised by its class name instead of by
        // a cast.
        if (watched->inherits("QTipLabel")) {
            if (madeAt < 0)
                madeAt = sinceStart();
            else if (event->type() == QEvent::Hide && hiddenAt < 0)
                hiddenAt = sinceStart();
        }
        // False lets the event go on to its receiver, so watching does not change how the hint
        // behaves.
        return false;
    }

private:
    // Divides nanoseconds instead of using elapsed(), which would cut the time to whole
    // milliseconds.
    double sinceStart() const { return double(m_clock.nsecsElapsed()) / 1e6; }
    QElapsedTimer m_clock;
};

// The columns of `picture` that hold ink, as the first and last such column and the widest run of
// blank columns between them, in the picture's own pixels.
struct InkColumns
{
    // Stays -1 when the picture holds no ink at all; the caller checks this before it works out a
    // width.
    int first = -1;
    int last = -1;
    int widestGap = 0;
};

// Walks the columns from left to right and counts blank ones until ink turns up again. Six columns
// blank, ink, blank, blank, ink, blank give first 1, last 4 and a widest gap of 2: the margins on
// both sides do not count as gaps.
InkColumns inkColumns(const QImage &picture)
{
    InkColumns ink;
    int gap = 0;
    for (int x = 0; x < picture.width(); ++x) {
        bool inked = false;
        // One pixel with a grey value below 200 is enough, and the search of the column ends
        // there. Pure blue has a grey value of 39, so link text counts as ink, while faint edge
        // pixels near white do not.
        for (int y = 0; y < picture.height() && !inked; ++y)
            inked = qGray(picture.pixel(x, y)) < 200;
        if (!inked) {
            ++gap;
            continue;
        }
        // At the first inked column the blanks counted so far are the left margin, so they are
        // dropped rather than compared.
        if (ink.first < 0)
            ink.first = x;
        else
            ink.widestGap = std::max(ink.widestGap, gap);
        ink.last = x;
        gap = 0;
    }
    return ink;
}

// The widget painted on white at `ratio` device pixels to each of its own.
QImage paintedAt(QWidget *widget, qreal ratio)
{
    // The picture has the scaled size in real pixels, and the ratio set on it next makes the
    // painter keep working in the widget's own units. The widget therefore draws itself enlarged,
    // as on a scaled desktop.
    QImage picture(widget->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::white);
    // DrawWindowBackground is left out of the flags, so the background is not painted over the
    // white and what is dark in the picture is the caption.
    widget->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    return picture;
}

} // namespace

// Qt Test runs the private slots as tests in the order they are declared. A slot ending in _data
// fills the table for the test of the same name, which then runs once for each row.
class tst_MenuWindow : public QObject
{
    Q_OBJECT

private slots:
    // The shared window outlives single tests, so it is closed here, at the end of the run, while
    // the application still exists.
    void cleanupTestCase() { m_coursePage.reset(); }
    // Runs after each row, not just after each test function. A hint left on screen would upset
    // the rows that expect none, and a leftover argument would reach the next window.
    void cleanup()
    {
        QToolTip::hideText();
        Parametro.clear();
    }

    // Positions are relative to the named holder, which need not be the direct parent.
    void controlsStandWhereTheLayoutPutsThem_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("expected"); // an empty size checks the position only
        // The control's name doubles as the row's title, so a failure names the control at once.
        const auto row = [](const char *name, const char *parent, QRect rect) {
            // clang-format off
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(parent) << rect;
            // clang-format on
        };
        row("pnlMain", "frmMain", {0, 0, 622, 572});
        row("imgZafrel", "pnlMain", {18, 18, 68, 45});
        row("lbTitApp", "pnlMain", {104, 20, 498, 40});
        row("Bevel1", "pnlMain", {18, 76, 584, 14});
        row("lb_Intro_Curso", "pnlMain", {18, 86, 0, 0});
        row("lb_Intro_Basico7", "pnlMain", {17, 108, 0, 0});
        row("lbInfo", "pnlMain", {392, 86, 210, 30});
        // Header, pager and footer tile the window without overlap: the pager starts at 140 and is
        // 404 high, which gives the footer's top of 544, and 544 + 28 is the window's height of
        // 572.
        row("OfficePager", "pnlMain", {0, 140, 622, 404});
        row("pgDemo", "OfficePager", {230, 2, 391, 400});
        // The same rectangle as pgDemo: the pages lie on top of one another and one shows at a
        // time.
        row("pgSolicitudes", "OfficePager", {230, 2, 391, 400});
        row("pnl_Demo", "pgDemo", {2, 2, 387, 30});
        row("pnl_Completo", "pgCompleto", {2, 2, 387, 30});
        row("sb_Completo", "pgCompleto", {2, 32, 387, 366});
        row("sb_Inventario", "pgInventario", {2, 32, 387, 366});
        row("im_Demo1", "pgDemo", {18, 34, 24, 22});
        row("lb_Demo1", "pgDemo", {44, 38, 0, 0});
        row("lb_Demo8", "pgDemo", {44, 206, 0, 0});
        row("im_Her_ConexionZafrel", "pgHerramientas", {18, 322, 24, 22});
        row("expnl_Ini", "sb_Completo", {0, 0, 387, 26});
        // Closed sections are 26 high and stack without gaps, so 104 is the place after four of
        // them and 260 the place after ten.
        row("expnl_Cal", "sb_Completo", {0, 104, 387, 26});
        row("expnl_Variios", "sb_Completo", {0, 260, 387, 26});
        // At 122 this lies far below the 26 pixels that its closed section shows: the contents
        // keep their places while the section is closed.
        row("im_Completo_Ini_FuncGral", "expnl_Ini", {16, 122, 24, 22});
        row("lb_Completo_Ini_FuncGral", "expnl_Ini", {42, 126, 0, 0});
        row("lb_Inv_MnuPrinc", "sb_Inventario", {42, 6, 0, 0});
        // Lies beyond the box's visible height of 366, so the expected value holds for a list that
        // has not been scrolled.
        row("lb_Inv_ConexionZafrel", "sb_Inventario", {42, 462, 0, 0});
        row("im_Inv_LigaExterno", "sb_Inventario", {16, 482, 24, 22});
        row("lb_Inv_LigaExterno", "sb_Inventario", {46, 486, 0, 0});
        row("pnlFooter", "pnlMain", {0, 544, 622, 28});
        row("im_HomePage", "pnlFooter", {16, 7, 16, 16});
        row("lb_HomePage", "pnlFooter", {38, 8, 0, 0});
        row("im_AcercaCS", "pnlFooter", {230, 6, 16, 16});
        row("lb_AcercaCS", "pnlFooter", {250, 8, 0, 0});
        row("im_Manual", "pnlFooter", {440, 6, 16, 16});
        row("lb_Manual", "pnlFooter", {460, 8, 0, 0});
    }
    void controlsStandWhereTheLayoutPutsThem()
    {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QRect, expected);
        // Made by the first row that needs it and kept for the rest. If opening fails the pointer
        // stays null, so the next row tries again.
        if (!m_coursePage)
            m_coursePage = openWindow(QStringLiteral("zafrel9"));
        const TfrmMain *window = m_coursePage.get();
        QVERIFY(window);
        const QWidget *widget = window->findChild<QWidget *>(name);
        // findChild looks at descendants only, so the window itself has to be recognised by its
        // own name.
        const QWidget *holder = parent == window->objectName() ? window : window->findChild<QWidget *>(parent);
        QVERIFY(widget && holder);
        // A scroll box lays its list out once its page is shown.
        auto *pager = control<OfficePager>(window, "OfficePager");
        // Turns to the page that contains the control. Controls of the header and footer, and the
        // pages themselves, lie inside no page and leave the pager as it is.
        for (int page = 0; page < pager->pageCount(); ++page)
            if (pager->page(page)->isAncestorOf(widget))
                pager->setActivePageIndex(page);
        // A function and not a value, so that each retry of QTRY_COMPARE below measures again
        // instead of comparing an old rectangle. mapTo needs the holder to be an ancestor of the
        // widget.
        const auto actual = [widget, holder] { return QRect(widget->mapTo(holder, QPoint()), widget->size()); };
        // A rectangle with no width or height counts as empty; its row leaves the size of the
        // control open.
        if (expected.isEmpty())
            QTRY_COMPARE(actual().topLeft(), expected.topLeft());
        else
            QTRY_COMPARE(actual(), expected);
    }

    void frameIsFixedWithMinimiseAndCloseOnly()
    {
        const auto window = openWindow(QString());
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("Demostración y curso en videos"));
        // Equal minimum and maximum sizes are what keep the user from resizing the window.
        QCOMPARE(window->minimumSize(), QSize(622, 572));
        QCOMPARE(window->maximumSize(), QSize(622, 572));
        const Qt::WindowFlags flags = window->windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    }

    // Points are in window coordinates. The tolerance is zero where a flat or exactly known colour
    // is expected and grows where the point lies in a gradient or needs just a rough match.
    void pixelsShowTheBlueColourSet_data()
    {
        QTest::addColumn<QPoint>("where");
        QTest::addColumn<QRgb>("colour");
        QTest::addColumn<int>("tolerance");
        // clang-format off
        QTest::newRow("header top row") << QPoint(300, 0) << QRgb(0xDAEAFD) << 0;
        QTest::newRow("header bottom row") << QPoint(300, 139) << QRgb(0xC8DDF8) << 0;
        QTest::newRow("footer top row") << QPoint(300, 544) << QRgb(0xDAEAFD) << 0;
        // Equal to the top row: the footer has no gradient in a freshly opened window. It gets one
        // after a style change, which a later test covers.
        QTest::newRow("footer bottom row, flat") << QPoint(300, 571) << QRgb(0xDAEAFD) << 0;
        QTest::newRow("tab strip left edge") << QPoint(0, 150) << QRgb(0x88AEE4) << 0;
        QTest::newRow("tab strip right edge") << QPoint(621, 300) << QRgb(0xC4DAFA) << 1;
        QTest::newRow("page left half, at its edge") << QPoint(232, 520) << QRgb(0xDAEAFD) << 1;
        QTest::newRow("page right half, flat") << QPoint(530, 520) << QRgb(0xC4DAFA) << 0;
        // The page starts at 230 and is 391 wide, so 620 is its last column.
        QTest::newRow("page border") << QPoint(620, 400) << QRgb(0x8DB2E3) << 0;
        // This column is the page's left border. Beside the selected tab it takes the page's own
        // colour, so tab and page run together; the next row finds the border colour again further
        // down.
        QTest::newRow("page border beside the selected tab") << QPoint(230, 196) << QRgb(0xDAEAFD) << 0;
        QTest::newRow("page border below the selected tab") << QPoint(230, 400) << QRgb(0x8DB2E3) << 0;
        // The pager starts at 140 and its first tab 36 below that, so row 176 is the tab's top
        // edge and 177 the first row inside it.
        QTest::newRow("selected tab border") << QPoint(210, 176) << QRgb(0x000000) << 0;
        QTest::newRow("selected tab upper half, top") << QPoint(210, 177) << QRgb(0xC4DCFC) << 4;
        QTest::newRow("selected tab halves meet") << QPoint(210, 195) << QRgb(0xE9F1FA) << 4;
        QTest::newRow("selected tab lower half, bottom") << QPoint(210, 214) << QRgb(0xE0EAF6) << 4;
        // 20 pixels into the second tab: 140 + 36 + 60 + 20 = 256.
        QTest::newRow("plain tab, not filled") << QPoint(210, 256) << QRgb(0x88AEE4) << 40;
        // clang-format on
    }
    void pixelsShowTheBlueColourSet()
    {
        QFETCH(QPoint, where);
        QFETCH(QRgb, colour);
        QFETCH(int, tolerance);
        // One picture serves all rows, and its window closes as soon as the picture is taken. A
        // failed opening leaves the picture null, so the next row tries again.
        if (m_demoShot.isNull()) {
            const auto window = openWindow(QString());
            QVERIFY(window);
            m_demoShot = window->grab().toImage();
        }
        // Addresses pixels of the picture, which match the window's coordinates at a scale of 1.
        const QColor actual = m_demoShot.pixelColor(where);
        QVERIFY2(near(actual, colour, tolerance), qPrintable(actual.name()));
    }

    void linksAreBlue()
    {
        const auto window = openWindow(QString());
        QWidget *link = control(window.get(), "lb_Demo1");
        const QImage shot = link->grab().toImage();
        // Counts the pixels within 30 of pure blue on each channel. The blended edges of letters
        // fall outside that, so more than 20 hits mean solid strokes of blue and not a tint.
        int blue = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                blue += near(shot.pixelColor(x, y), 0x0000FF, 30);
        QVERIFY(blue > 20);
    }

    // A font of bitmaps scaled by the desktop used to draw its glyphs unscaled at scaled places,
    // "D e m o 1 : B r e v e": the caption keeps its proportions, only crisper.
    void linkCaptionsKeepTheirProportionsWhenScaled_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<qreal>("ratio");
        // Rows come from the catalogue itself, so a link added there is tested at all three ratios
        // without a change here.
        for (const catalogue::Link &link : catalogue::links())
            for (const qreal ratio : {1.25, 1.5, 2.0})
                QTest::addRow("%s at %g", link.name, ratio) << QString::fromLatin1(link.name) << ratio;
    }
    void linkCaptionsKeepTheirProportionsWhenScaled()
    {
        QFETCH(QString, link);
        QFETCH(qreal, ratio);
        if (!m_coursePage)
            m_coursePage = openWindow(QStringLiteral("zafrel9"));
        auto *label = m_coursePage->findChild<QWidget *>(link);
        // Painting into a picture works for a widget on a hidden page too, so the pager need not
        // be turned to the link's page first.
        const InkColumns plain = inkColumns(paintedAt(label, 1));
        const InkColumns scaled = inkColumns(paintedAt(label, ratio));
        QVERIFY(plain.first >= 0 && scaled.first >= 0);
        // First and last are both inked, hence the added one: columns 3 to 62 are 60 wide, and at
        // a ratio of 1.25 a width of 75 is expected, with 73 to 77 accepted.
        const qreal expectedWidth = ratio * (plain.last - plain.first + 1);
        QVERIFY2(std::abs(scaled.last - scaled.first + 1 - expectedWidth) <= 2,
                 qPrintable(QStringLiteral("%1 wide, not %2").arg(scaled.last - scaled.first + 1).arg(expectedWidth)));
        // Limits the gap upwards only. A widest gap of 4 at a ratio of 2 may become 10, while
        // letters drawn apart from each other would exceed such a limit.
        QVERIFY2(scaled.widestGap <= ratio * plain.widestGap + 2,
                 qPrintable(QStringLiteral("a gap of %1 at %2").arg(scaled.widestGap).arg(plain.widestGap)));
    }

    void argumentChoosesTheStartPage_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<int>("page");
        // clang-format off
        QTest::newRow("zafrel9") << "zafrel9" << 2;
        // Upper and lower case make no difference for the letters A to Z.
        QTest::newRow("ZAFREL9") << "ZAFREL9" << 2;
        QTest::newRow("ZaFreL9") << "ZaFreL9" << 2;
        QTest::newRow("Inv") << "Inv" << 3;
        QTest::newRow("her") << "her" << 4;
        QTest::newRow("SOL") << "SOL" << 5;
        // The argument is compared whole and untrimmed, so a blank in front, a longer word or a
        // page number falls back to page 0.
        QTest::newRow("leading blank") << " inv" << 0;
        QTest::newRow("longer word") << "inventario" << 0;
        QTest::newRow("page number") << "2" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("only A to Z are lowered") << QStringLiteral("\u0130NV") << 0;
        // clang-format on
    }
    void argumentChoosesTheStartPage()
    {
        QFETCH(QString, argument);
        QFETCH(int, page);
        const auto window = openWindow(argument);
        QCOMPARE(control<OfficePager>(window.get(), "OfficePager")->activePageIndex(), page);
    }

    // Tab and page are separate columns because a press need not switch: the middle button on tab
    // 1 leaves page 0 showing.
    void pressingATabSwitchesOnThePress_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("page");
        // clang-format off
        QTest::newRow("left button") << Qt::LeftButton << 3 << 3;
        QTest::newRow("right button") << Qt::RightButton << 5 << 5;
        QTest::newRow("middle button") << Qt::MiddleButton << 1 << 0;
        QTest::newRow("the tab already shown") << Qt::LeftButton << 0 << 0;
        // clang-format on
    }
    void pressingATabSwitchesOnThePress()
    {
        QFETCH(Qt::MouseButton, button);
        QFETCH(int, tab);
        QFETCH(int, page);
        const auto window = openWindow(QString());
        auto *pager = control<OfficePager>(window.get(), "OfficePager");
        // Tabs start 36 pixels down and are 60 apart, so tab 3 is pressed at 36 + 180 + 20 = 236.
        // The page is compared before the button is released, which proves that the press alone
        // switches.
        QTest::mousePress(pager, button, {}, QPoint(100, 36 + 60 * tab + 20));
        QCOMPARE(pager->activePageIndex(), page);
        // Completes the click, so that no pressed button carries over into the next row.
        QTest::mouseRelease(pager, button, {}, QPoint(100, 36 + 60 * tab + 20));
    }

    void sectionsStartCollapsedWithoutScrollBar()
    {
        const auto window = openWindow(QStringLiteral("zafrel9"));
        const auto sections = control(window.get(), "sb_Completo")->findChildren<ExpanderPanel *>();
        for (const ExpanderPanel *section : sections) {
            QVERIFY(!section->isExpanded());
            QCOMPARE(section->height(), ExpanderPanel::MinimumPanelHeight);
        }
        // Waits, because the bar's visibility may settle after the sections' heights.
        QTRY_VERIFY(!control<SmoothScrollBox>(window.get(), "sb_Completo")->verticalScrollBar()->isVisible());
    }

    void sectionOpensToItsHeightAndCloses_data()
    {
        QTest::addColumn<QString>("name");
        // The height the open section really reaches, which for expnl_Ini is not the 140 that its
        // row title mentions.
        QTest::addColumn<int>("openHeight");
        // clang-format off
        QTest::newRow("expnl_Ini, defined 140") << "expnl_Ini" << 154;
        QTest::newRow("expnl_Cal") << "expnl_Cal" << 62;
        QTest::newRow("expnl_Recursos") << "expnl_Recursos" << 202;
        // clang-format on
    }
    void sectionOpensToItsHeightAndCloses()
    {
        QFETCH(QString, name);
        QFETCH(int, openHeight);
        const auto window = openWindow(QStringLiteral("zafrel9"));
        auto *section = window->findChild<ExpanderPanel *>(name);
        QSignalSpy completed(section, &ExpanderPanel::expandPanel);

        // The second round shows that a section opens to the same height again after it has been
        // closed. The signal comes for opening and for closing, so the count reaches 1 and 2 in
        // the first round and 3 and 4 in the second.
        for (int round = 0; round < 2; ++round) {
            QTest::mouseClick(section, Qt::LeftButton, {}, buttonCentre(section));
            // The state flips with the click itself, while the height follows over time; that is
            // why the state is checked directly and the height is awaited.
            QVERIFY(section->isExpanded());
            QTRY_COMPARE(completed.count(), 2 * round + 1);
            QTRY_COMPARE(section->height(), openHeight);

            QTest::mouseClick(section, Qt::LeftButton, {}, buttonCentre(section));
            QVERIFY(!section->isExpanded());
            QTRY_COMPARE(completed.count(), 2 * round + 2);
            // Compared without waiting: by the time the closing is announced, the height must
            // already be final.
            QCOMPARE(section->height(), ExpanderPanel::MinimumPanelHeight);
        }
    }

    void allSectionsOpenStackTallerThanTheBoxAndNarrow()
    {
        const auto window = openWindow(QStringLiteral("zafrel9"));
        auto *box = control<SmoothScrollBox>(window.get(), "sb_Completo");
        const auto sections = box->findChildren<ExpanderPanel *>();
        for (ExpanderPanel *section : sections)
            section->setExpanded(true);
        // The summed height of all open sections, reached when the last of them has finished
        // moving.
        QTRY_COMPARE(box->contents()->height(), 1530);
        QVERIFY(box->verticalScrollBar()->isVisible());
        // The box is 387 wide and its scroll bar takes 17 of that, which leaves 370 for the
        // sections.
        for (const ExpanderPanel *section : sections)
            QCOMPARE(section->width(), 370);

        // The button moved left with the narrower section.
        ExpanderPanel *first = sections.first();
        // x is 359, eight pixels into a button that begins 19 from the right edge. At the full
        // width of 387 the button would begin at 368.
        QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(370 - 19 + 8, 10));
        QVERIFY(!first->isExpanded());
    }

    void anOpenedSectionScrollsIntoView_data()
    {
        QTest::addColumn<QString>("name");
        // Analisis has nine closed sections above it and opens to 178, so its bottom lies at 9 *
        // 26 + 178 = 412. The box shows 366, so it must scroll by 46.
        QTest::addColumn<int>("scrolled");
        // clang-format off
        QTest::newRow("expnl_Analisis, past the bottom") << "expnl_Analisis" << 9 * 26 + 178 - 366;
        // Starts at 260 and ends within the 366 visible pixels when open, so the list stays where
        // it is.
        QTest::newRow("expnl_Variios, fits below the others") << "expnl_Variios" << 0;
        // clang-format on
    }
    void anOpenedSectionScrollsIntoView()
    {
        QFETCH(QString, name);
        QFETCH(int, scrolled);
        const auto window = openWindow(QStringLiteral("zafrel9"));
        auto *box = control<SmoothScrollBox>(window.get(), "sb_Completo");
        auto *section = window->findChild<ExpanderPanel *>(name);
        QSignalSpy completed(section, &ExpanderPanel::expandPanel);
        // Far from the button at the right end: a click elsewhere on the header opens the section
        // as well.
        QTest::mouseClick(section, Qt::LeftButton, {}, QPoint(10, 10));
        QTRY_COMPARE(completed.count(), 1);
        QTRY_COMPARE(box->verticalScrollBar()->value(), scrolled);
        // The section's place as seen through the viewport, after scrolling. It must fit entirely,
        // not just show its header.
        const QRect shown(section->mapTo(box->viewport(), QPoint(0, 0)), section->size());
        QVERIFY(box->viewport()->rect().contains(shown));
    }

    void hintsOnlyOnTheDemonstrationLinks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("hint");
        const auto row = [](const char *name) {
            // A name that the catalogue does not know gives null and so an empty hint, which makes
            // the test expect that no hint appears.
            const catalogue::Link *link = catalogue::findLink(QString::fromLatin1(name));
            // clang-format off
            QTest::newRow(name) << QString::fromLatin1(name) << (link ? catalogue::hint(*link) : QString());
            // clang-format on
        };
        row("lb_Demo1");
        row("lb_Demo8");
        row("lb_Basico_L1");
        row("lb_Intro_Curso");
        row("lb_HomePage");
        row("im_Demo3");
    }
    void hintsOnlyOnTheDemonstrationLinks()
    {
        QFETCH(QString, name);
        QFETCH(QString, hint);
        const auto window = openWindow(QString());
        QWidget *widget = window->findChild<QWidget *>(name);
        const QPoint at = widget->rect().center();
        // Sent straight to the widget, which skips the delay of a resting mouse; that delay has a
        // test of its own.
        QHelpEvent event(QEvent::ToolTip, at, widget->mapToGlobal(at));
        QApplication::sendEvent(widget, &event);
        if (hint.isEmpty()) {
            QVERIFY(!QToolTip::isVisible());
            return;
        }
        QTRY_VERIFY(QToolTip::isVisible());
        // Lines break at the CR LF pairs and, where a line is wider than the screen, at a blank.
        const QString shown = QToolTip::text();
        // The carriage returns must be gone, since a label could show them as stray characters.
        QVERIFY(!shown.contains(QLatin1Char('\r')));
        // With all breaks turned into blanks both texts are equal, however the lines were wrapped:
        // "a\r\nb c" shown as "a\nb\nc" becomes "a b c" on both sides.
        QCOMPARE(QString(shown).replace(QLatin1Char('\n'), QLatin1Char(' ')),
                 QString(hint).replace(QLatin1String("\r\n"), QLatin1String(" ")));
        // Wrapping may add breaks but must not lose those of the original text.
        QVERIFY(shown.count(QLatin1Char('\n')) >= hint.count(QLatin1String("\r\n")));
        const QFontMetrics metrics(QToolTip::font());
        for (const QString &line : shown.split(QLatin1Char('\n')))
            QVERIFY(metrics.horizontalAdvance(line) <= widget->screen()->availableGeometry().width());
    }

    void hintComesHalfASecondAfterRestAndGoesTwoAndAHalfLater()
    {
        const auto window = openWindow(QString());
        // Qt shows hints by default only for widgets in the active window, so the window must be
        // active before the mouse moves.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QWidget *link = control(window.get(), "lb_Demo3");
        HintWatch hint;
        // Through the window, as the desktop delivers a move, so that the application times the hint.
        hint.start();
        QTest::mouseMove(window->windowHandle(), link->mapTo(window.get(), link->rect().center()));
        // Both waits allow far more than the limits checked below, so a late hint is reported with
        // its time instead of just running out here.
        QVERIFY(QTest::qWaitFor([&hint] { return hint.madeAt >= 0; }, 2000));
        QVERIFY(QTest::qWaitFor([&hint] { return hint.hiddenAt >= 0; }, 5000));
        const double shownAfter = hint.madeAt;
        const double shownFor = hint.hiddenAt - hint.madeAt;
        // The application's hint timers are coarse: they may fire up to 5 % early or late, and
        // one more millisecond early, as Qt drops the fraction of a millisecond from their time.
        QVERIFY2(shownAfter >= 474 && shownAfter < 650, qPrintable(QString::number(shownAfter)));
        // The lower limits follow from 500 - 25 - 1 = 474 and 2500 - 125 - 1 = 2374. The upper
        // ones are wider, to leave room for a busy machine.
        QVERIFY2(shownFor >= 2374 && shownFor < 2800, qPrintable(QString::number(shownFor)));
    }

    void clickingAnIconOpensNothing()
    {
        const auto window = openWindow(QString());
        int clicks = 0;
        // Every link is counted, not just those beside the clicked icons, so a click that lands on
        // a neighbour shows up too.
        for (auto *link : window->findChildren<LinkLabel *>())
            connect(link, &LinkLabel::clicked, link, [&clicks] { ++clicks; });
        // Clicks go through the window, as the desktop delivers them, so the press picks its receiver.
        const auto click = [&window](const char *name) {
            const QWidget *target = control(window.get(), name);
            QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                              target->mapTo(window.get(), target->rect().center()));
        };
        for (const char *icon : {"im_Demo1", "im_Demo8", "im_HomePage", "im_Manual"})
            click(icon);
        QCOMPARE(clicks, 0);
        // The link itself does open: its video is missing here, so the message comes; close it.
        QTimer closeMessage;
        // The message runs an event loop of its own inside the click, which would not return until
        // someone closes it. The timer fires within that loop, and because it repeats, a tick that
        // comes too early does no harm.
        connect(&closeMessage, &QTimer::timeout, [] {
            if (QWidget *message = QApplication::activeModalWidget())
                message->close();
        });
        closeMessage.start(20);
        click("lb_Demo1");
        QCOMPARE(clicks, 1);
    }

    void styleChangeGivesTheFooterItsGradientBack()
    {
        const auto window = openWindow(QString());
        QWidget *footer = control(window.get(), "pnlFooter");
        // Reads the top and bottom pixel of one column; a vertical gradient makes them differ. The
        // footer is drawn anew at each call.
        const auto topAndBottom = [footer] {
            const QImage shot = footer->grab().toImage();
            return std::pair(shot.pixelColor(300, 0), shot.pixelColor(300, shot.height() - 1));
        };
        const auto [flatTop, flatBottom] = topAndBottom();
        QCOMPARE(flatTop, flatBottom);

        // Delivered directly to the window, without changing the style of the whole application.
        QEvent change(QEvent::StyleChange);
        QApplication::sendEvent(window.get(), &change);
        const auto [top, bottom] = topAndBottom();
        // The gradient starts from the colour the flat footer had, so only the lower end may
        // change.
        QCOMPARE(top, flatTop);
        QVERIFY(bottom != top);
    }

private:
    // Shared by the layout and caption tests. The layout test turns its pages, so no test may
    // count on a certain page showing.
    std::unique_ptr<TfrmMain> m_coursePage;
    QImage m_demoShot;
};

// The application is made before the suite and destroyed after it, since widgets need it to exist.
// The exit code is the result of qExec, zero when all tests pass.
int main(int argc, char **argv)
{
    const auto application = prepareApplication(argc, argv);
    tst_MenuWindow suite;
    return QTest::qExec(&suite, argc, argv);
}

#include "tst_menuwindow.moc"
