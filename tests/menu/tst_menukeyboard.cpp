/*
 * Presses keys in a real menu window and checks where the focus lands, which page is active,
 * whether the focused row is scrolled into view and which pixels the focus frame changes. Each
 * data row opens a window of its own through openWindow, which stores the row's argument in the
 * global Parametro, and cleanup clears it again. The key sequences are text such as "Tab*4 End
 * Home": names in the order pressed, with an optional repeat count, carried out by pressKeys.
 */
#include "base/application.h"
#include "base/zafreldemopublic.h"
#include "menu/tfrmmain.h"

#include "widgets/expanderpanel.h"
#include "widgets/officepage.h"
#include "widgets/officepager.h"
#include "widgets/smoothscrollbox.h"

#include "tests/support/keypresses.h"

#include <QtTest>

#include <memory>

namespace {

// A menu window as the program opens it for `argument`, shown, active, with its sections settled.
std::unique_ptr<TfrmMain> openWindow(const QString &argument)
{
    // Has to be set before the window is built, since it decides the page shown first.
    Parametro = argument;
    auto window = std::make_unique<TfrmMain>();
    window->show();
    window->activateWindow();
    // Focus and key handling depend on the window being active, so a window that never becomes
    // active is given up. The null result must be checked by the caller.
    if (!QTest::qWaitForWindowActive(window.get()))
        return nullptr;
    // A section still opening or closing would shift the rows below it and spoil both the scroll
    // and the pixel checks.
    for (auto *section : window->findChildren<ExpanderPanel *>())
        if (!QTest::qWaitFor([section] { return !section->isChanging(); }))
            return nullptr;
    return window;
}

// An empty name stands for no focus at all; as the rows all name a control, that fails the
// comparison.
QString focusedName(const QWidget *window)
{
    const QWidget *focus = window->focusWidget();
    return focus ? focus->objectName() : QString();
}

} // namespace

class tst_MenuKeyboard : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each data row, also after a failed one. The row's window is a local of the test
    // function and is already destroyed by then.
    void cleanup() { Parametro.clear(); }

    void keysMoveTheFocusInReadingOrder_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("focused");
        // The page expected after the keys, not the one the window opens on.
        QTest::addColumn<int>("page");
        // clang-format off
        QTest::newRow("the first Tab: the first header link") << "" << "Tab" << "lb_Intro_Curso" << 0;
        QTest::newRow("the first Shift+Tab: the last footer link") << "" << "Shift+Tab" << "lb_Manual" << 0;
        QTest::newRow("after the header: the tabs") << "" << "Tab*3" << "OfficePager" << 0;
        QTest::newRow("after the tabs: the page's first link") << "" << "Tab*4" << "lb_Demo1" << 0;
        QTest::newRow("after the page: the footer") << "" << "Tab*12" << "lb_HomePage" << 0;
        // The round has 14 stops: two header links, the tabs, lb_Demo1 to lb_Demo8 and three
        // footer links. The fifteenth Tab is back at the first. A link added to the header, the
        // first page or the footer shifts the counts in these rows.
        QTest::newRow("round the window") << "" << "Tab*15" << "lb_Intro_Curso" << 0;
        QTest::newRow("Shift+Tab goes back") << "" << "Tab*5 Shift+Tab" << "lb_Demo1" << 0;
        QTest::newRow("Backtab goes back") << "" << "Tab*5 Backtab" << "lb_Demo1" << 0;
        QTest::newRow("arrows move down the page") << "" << "Tab*4 Down Down" << "lb_Demo3" << 0;
        QTest::newRow("right moves down the page too") << "" << "Tab*4 Right" << "lb_Demo2" << 0;
        QTest::newRow("arrows stop at the page's top") << "" << "Tab*4 Up Left" << "lb_Demo1" << 0;
        QTest::newRow("arrows stop at the page's end") << "" << "Tab*4 End Down" << "lb_Demo8" << 0;
        QTest::newRow("End: the page's last link") << "" << "Tab*4 End" << "lb_Demo8" << 0;
        QTest::newRow("Home: the page's first link") << "" << "Tab*4 End Home" << "lb_Demo1" << 0;
        QTest::newRow("the first arrow: the page's first link") << "" << "Down" << "lb_Demo1" << 0;
        // From the last of three footer links two steps reach the first, and the third Up stays
        // there instead of going on into the page.
        QTest::newRow("arrows stay in the footer") << "" << "Shift+Tab Up Up Up" << "lb_HomePage" << 0;
        QTest::newRow("arrows on the tabs turn the page") << "" << "Tab*3 Down Down" << "OfficePager" << 2;
        QTest::newRow("End on the tabs: the last page") << "" << "Tab*3 End" << "OfficePager" << 5;
        QTest::newRow("Home on the tabs: the first page") << "" << "Tab*3 End Home" << "OfficePager" << 0;
        QTest::newRow("the tabs lead to the page they show") << "" << "Tab*3 Down Tab" << "lb_Basico_L1" << 1;
        QTest::newRow("Ctrl+Tab: the next page, on its tab") << "" << "Tab*5 Ctrl+Tab" << "OfficePager" << 1;
        // Page turning wraps, from 0 back to 5 here and from 5 on to 0 below, unlike the arrows
        // within a page, which stop at its ends.
        QTest::newRow("Ctrl+Shift+Tab from the first page: the last") << "" << "Ctrl+Shift+Tab" << "OfficePager" << 5;
        QTest::newRow("Ctrl+PgDn twice") << "" << "Ctrl+PgDn Ctrl+PgDn" << "OfficePager" << 2;
        // "her" opens page 4, so one step back gives 3.
        QTest::newRow("Ctrl+PgUp") << "her" << "Ctrl+PgUp" << "OfficePager" << 3;
        QTest::newRow("Ctrl+Tab from the last page: the first") << "sol" << "Ctrl+Tab" << "OfficePager" << 0;
        // Turning the page moves the focus from lb_Demo1 to the tabs, so the next Tab enters the
        // new page and not the one left.
        QTest::newRow("a page turned by key hides the links left") << "" << "Tab*4 Ctrl+PgDn Tab" << "lb_Basico_L1" << 1;
        QTest::newRow("sections: the first caption") << "zafrel9" << "Tab*4" << "expnl_Ini" << 2;
        // One Tab more than the row above goes from caption to caption, because the first
        // section's links are hidden while it is closed.
        QTest::newRow("a collapsed section's links are passed over") << "zafrel9" << "Tab*5" << "expnl_Cat" << 2;
        QTest::newRow("an opened section's links follow its caption") << "zafrel9" << "Tab*4 Space Tab" << "lb_Completo_Ini_AccesoZafrel" << 2;
        // Opened, the section puts its links between its own caption and the next, so three steps
        // down reach its third link.
        QTest::newRow("Enter opens a section too") << "zafrel9" << "Tab*4 Enter Down*3" << "lb_Completo_Ini_ImportaZafrel8" << 2;
        QTest::newRow("a closed section's links are gone again") << "zafrel9" << "Tab*4 Space Space Tab" << "expnl_Cat" << 2;
        QTest::newRow("End on the sections: the last caption") << "zafrel9" << "Tab*4 End" << "expnl_Variios" << 2;
        QTest::newRow("a list in a scroll box: its last link") << "inv" << "Tab*4 End" << "lb_Inv_LigaExterno" << 3;
        // clang-format on
    }
    void keysMoveTheFocusInReadingOrder()
    {
        QFETCH(QString, argument);
        QFETCH(QString, keys);
        QFETCH(QString, focused);
        QFETCH(int, page);
        const auto window = openWindow(argument);
        QVERIFY(window);
        QVERIFY(testsupport::pressKeys(window.get(), keys));
        QCOMPARE(focusedName(window.get()), focused);
        QCOMPARE(window->findChild<OfficePager *>()->activePageIndex(), page);
    }

    void theFocusedRowScrollsIntoView_data()
    {
        QTest::addColumn<QString>("argument");
        // Applied to the sections of all pages; the "inv" rows look at a plain list, which has
        // none of its own to open.
        QTest::addColumn<bool>("allOpen");
        QTest::addColumn<QString>("keys");
        // clang-format off
        QTest::newRow("the list's last link") << "inv" << false << "Tab*4 End";
        // End scrolls to the bottom first, so Home has something to scroll back.
        QTest::newRow("back to the list's first link") << "inv" << false << "Tab*4 End Home";
        QTest::newRow("the last section's caption") << "zafrel9" << true << "Tab*4 End";
        // Three steps back pass the footer links; the fourth enters the page from its end.
        QTest::newRow("the last section's last link") << "zafrel9" << true << "Shift+Tab*4";
        QTest::newRow("back to the first caption") << "zafrel9" << true << "Tab*4 End Home";
        // clang-format on
    }
    void theFocusedRowScrollsIntoView()
    {
        QFETCH(QString, argument);
        QFETCH(bool, allOpen);
        QFETCH(QString, keys);
        const auto window = openWindow(argument);
        QVERIFY(window);
        const QList<ExpanderPanel *> sections = window->findChildren<ExpanderPanel *>();
        // All sections are set in motion first and waited for afterwards, so they move together
        // and the list has its final height before a key is pressed.
        for (ExpanderPanel *section : sections)
            section->setExpanded(allOpen);
        for (ExpanderPanel *section : sections)
            QTRY_VERIFY(!section->isChanging());
        QVERIFY(testsupport::pressKeys(window.get(), keys));
        QWidget *focus = window->focusWidget();
        // The index has to match the page the argument opens: 3 for "inv", 2 for "zafrel9".
        auto *box = window->findChild<OfficePager *>()
                        ->page(argument == QLatin1String("inv") ? 3 : 2)
                        ->findChild<SmoothScrollBox *>();
        // Checked before mapTo below, which needs the viewport to be an ancestor of the widget. It
        // fails too when nothing has the focus.
        QVERIFY(box->isAncestorOf(focus));
        // Of a section only its caption strip needs to show.
        const int rowHeight =
            qobject_cast<ExpanderPanel *>(focus) ? ExpanderPanel::MinimumPanelHeight : focus->height();
        const auto shown = [&] {
            const QRect row(focus->mapTo(box->viewport(), QPoint()), QSize(focus->width(), rowHeight));
            return box->viewport()->rect().contains(row);
        };
        // Scrolling goes in small timed moves, so the row may come into view only some time after
        // the key.
        QTRY_VERIFY(shown());
    }

    // Used with the mouse alone the window shows no focus; the keyboard's first move shows the
    // dotted frame on the control it reaches and changes no other pixel.
    void theFocusFrameShowsOnlyOnceTheKeyboardMoves_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("keys");
        // clang-format off
        QTest::newRow("a header link") << "" << "Tab";
        QTest::newRow("the tabs") << "" << "Tab*3";
        QTest::newRow("a page link") << "" << "Tab*4 Down";
        QTest::newRow("a footer link") << "" << "Shift+Tab";
        QTest::newRow("a section's caption") << "zafrel9" << "Tab*5";
        // clang-format on
    }
    void theFocusFrameShowsOnlyOnceTheKeyboardMoves()
    {
        QFETCH(QString, argument);
        QFETCH(QString, keys);
        const auto window = openWindow(argument);
        QVERIFY(window);
        // Taken before any key, as the picture the later one is compared with.
        const QImage before = window->grab().toImage();
        // A control has the focus from the start, so a missing frame is a matter of drawing and
        // not of focus.
        QVERIFY(window->focusWidget());
        // Qt sets this attribute on the window once the keyboard moves the focus; set already, it
        // would make the first picture useless.
        QVERIFY(!window->testAttribute(Qt::WA_KeyboardFocusChange));
        QVERIFY(testsupport::pressKeys(window.get(), keys));
        QWidget *focus = window->focusWidget();
        const QRect where(focus->mapTo(window.get(), QPoint()), focus->size());
        const QImage after = window->grab().toImage();
        // Grows to the rectangle around all differing pixels: differences at (10, 20) and (30, 25)
        // give 21 by 6 pixels from (10, 20). One stray pixel elsewhere stretches it beyond the
        // control and fails the last check.
        QRect changed;
        for (int y = 0; y < before.height(); ++y)
            for (int x = 0; x < before.width(); ++x)
                if (before.pixel(x, y) != after.pixel(x, y))
                    changed |= QRect(x, y, 1, 1);
        QVERIFY2(!changed.isEmpty(), "no frame shows");
        QVERIFY2(where.contains(changed),
                 qPrintable(QStringLiteral("pixels changed outside %1").arg(focus->objectName())));
    }
};

int main(int argc, char **argv)
{
    // Kept in a variable for the whole run, because the windows the tests open need a living
    // application object.
    const auto application = prepareApplication(argc, argv);
    tst_MenuKeyboard suite;
    return QTest::qExec(&suite, argc, argv);
}

#include "tst_menukeyboard.moc"
