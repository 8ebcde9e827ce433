/*
 * Tests the scroll box, the collapsible section and the choice of colour set on their own, without
 * a menu window. Each test makes a fresh widget, so no state passes from row to row. Scrolling and
 * opening take time, so these tests check what holds directly after the input and then let the
 * event loop run until the final value or signal arrives. Sizes in the expected values follow from
 * the box of 387 by 366 over contents 1200 high.
 */
#include "widgets/colourset.h"
#include "widgets/expanderpanel.h"
#include "widgets/smoothscrollbox.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// A scroll box of the menu's size over a list three times as tall.
std::unique_ptr<SmoothScrollBox> tallList()
{
    // The bar's range is 0 to 834, which is 1200 less the 366 in view; start values and expected
    // ends have to stay within it.
    auto box = std::make_unique<SmoothScrollBox>();
    box->resize(387, 366);
    box->contents()->setMinimumHeight(1200);
    box->show();
    // std::move is needed because the conditional would otherwise copy the pointer, which
    // unique_ptr forbids.
    return QTest::qWaitForWindowExposed(box.get()) ? std::move(box) : nullptr;
}

// Compares channel by channel and ignores alpha, so colours can be given as plain 0xRRGGBB. With a
// tolerance of 8 a red of 0xE9, 233, accepts 225 to 241.
bool near(QColor actual, QRgb expected, int tolerance)
{
    const QColor e(expected);
    return std::abs(actual.red() - e.red()) <= tolerance && std::abs(actual.green() - e.green()) <= tolerance &&
           std::abs(actual.blue() - e.blue()) <= tolerance;
}

// The values the bar passed through, in order, as valueChanged reported them.
QList<int> values(const QSignalSpy &spy)
{
    QList<int> found;
    for (const auto &arguments : spy)
        found << arguments.first().toInt();
    return found;
}

} // namespace

class tst_MenuWidgets : public QObject
{
    Q_OBJECT

private slots:
    void scrollStepsAreCarriedOutInEqualMoves_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QAbstractSlider::SliderAction>("action");
        // The positions in turn, each reported by one valueChanged. A line is 32 pixels in four
        // moves of 8.
        QTest::addColumn<QList<int>>("moves");
        // clang-format off
        QTest::newRow("line down") << 0 << QAbstractSlider::SliderSingleStepAdd << QList<int>{8, 16, 24, 32};
        QTest::newRow("line up") << 100 << QAbstractSlider::SliderSingleStepSub << QList<int>{92, 84, 76, 68};
        // The distance is cut to what is left before it is divided: 20 pixels in four moves of 5,
        // not two moves of 8 and a rest.
        QTest::newRow("line up near the top") << 20 << QAbstractSlider::SliderSingleStepSub << QList<int>{15, 10, 5, 0};
        // A page is 329 pixels in 12 moves. 329 / 12 gives 27, so eleven moves reach 297 and the
        // last takes the other 32.
        QTest::newRow("page down, the remainder last")
            << 0 << QAbstractSlider::SliderPageStepAdd
            << QList<int>{27, 54, 81, 108, 135, 162, 189, 216, 243, 270, 297, 329};
        // clang-format on
    }
    void scrollStepsAreCarriedOutInEqualMoves()
    {
        QFETCH(int, start);
        QFETCH(QAbstractSlider::SliderAction, action);
        QFETCH(QList<int>, moves);
        const auto box = tallList();
        QScrollBar *bar = box->verticalScrollBar();
        bar->setValue(start);
        // Created after the start value is set, so that jump is not among the recorded moves.
        QSignalSpy moved(bar, &QScrollBar::valueChanged);
        bar->triggerAction(action);
        // Nothing has moved yet when triggerAction returns; the moves come from the event loop.
        QCOMPARE(bar->value(), start);
        // The whole list is compared, so a move too many, too few or out of order fails as well as
        // a wrong end.
        QTRY_COMPARE(values(moved), moves);
        QCOMPARE(box->contents()->y(), -moves.last());
    }

    void theWheelScrollsNothing()
    {
        const auto box = tallList();
        // The casts give the list one element type; two different pointer types would not form a
        // list for the loop.
        for (QWidget *target :
             {static_cast<QWidget *>(box->viewport()), static_cast<QWidget *>(box->verticalScrollBar())}) {
            const QPointF at = target->rect().center();
            // One notch downwards, as the list stands at its top and an upward turn could not move
            // it anyway.
            QWheelEvent wheel(at, target->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton, {}, Qt::NoScrollPhase,
                              false);
            QApplication::sendEvent(target, &wheel);
        }
        QCOMPARE(box->verticalScrollBar()->value(), 0);
    }

    void aDraggedThumbMovesTheListOnlyWhenReleased()
    {
        const auto box = tallList();
        QScrollBar *bar = box->verticalScrollBar();
        bar->setSliderDown(true);
        bar->setSliderPosition(200);
        // The thumb is at 200 but the list stays, since it follows the bar's value and not the
        // position being dragged.
        QCOMPARE(box->contents()->y(), 0);
        bar->setSliderDown(false);
        // Released, the list jumps there at once, without the timed moves of a line or page step.
        QCOMPARE(box->contents()->y(), -200);
    }

    void theBarShowsOnlyWhenTheListIsTaller()
    {
        const auto box = tallList();
        QVERIFY(box->verticalScrollBar()->isVisible());
        // The bar's 17 pixels are taken from the contents, not laid over them.
        QCOMPARE(box->contents()->width(), 387 - 17);
        box->contents()->setMinimumHeight(286);
        // 286 fits into 366. The box adapts when the event loop runs, hence the wait, and the
        // contents then get the full width back.
        QTRY_VERIFY(!box->verticalScrollBar()->isVisible());
        QCOMPARE(box->contents()->width(), 387);
    }

    void bringIntoViewShowsTheWholeChildOrItsTop_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QRect>("child");
        // The child's place within the contents, not within the visible part.
        QTest::addColumn<int>("end");
        // clang-format off
        QTest::newRow("below, bottom to the bottom") << 0 << QRect(0, 500, 370, 100) << 600 - 366;
        QTest::newRow("above, top to the top") << 700 << QRect(0, 300, 370, 100) << 300;
        // The view runs from 350 to 716 and the child from 300 to 400, so its cut-off top decides.
        QTest::newRow("partly above") << 350 << QRect(0, 300, 370, 100) << 300;
        // 500 pixels cannot fit into 366; aligning the bottom would hide the top, so the top wins.
        QTest::newRow("taller than the box, top to the top") << 0 << QRect(0, 400, 370, 500) << 400;
        QTest::newRow("already shown") << 100 << QRect(0, 200, 370, 100) << 100;
        // The child ends with the list, so the result, 834, is also the bar's maximum.
        QTest::newRow("at the end of the list") << 0 << QRect(0, 1100, 370, 100) << 1200 - 366;
        // clang-format on
    }
    void bringIntoViewShowsTheWholeChildOrItsTop()
    {
        QFETCH(int, start);
        QFETCH(QRect, child);
        QFETCH(int, end);
        const auto box = tallList();
        QScrollBar *bar = box->verticalScrollBar();
        bar->setValue(start);
        // Owned by the box's contents. It is not shown, so the scrolling must work from its
        // geometry alone.
        auto *shown = new QWidget(box->contents());
        shown->setGeometry(child);
        box->bringIntoView(shown);
        QTRY_COMPARE(bar->value(), end);
    }

    void aReleaseOnTheButtonOrCaptionTogglesTheSection_data()
    {
        QTest::addColumn<QPoint>("where"); // a negative x counts from the right edge
        QTest::addColumn<bool>("toggles");
        // clang-format off
        QTest::newRow("button") << QPoint(-11, 10) << true;
        // The caption rows stand on its edges: y 3 and 25 toggle, 2 and 26 do not. At a width of
        // 387 an x of -21 is 366, still caption, while 367 lies in the gap before the button.
        QTest::newRow("caption, top left") << QPoint(4, 3) << true;
        QTest::newRow("caption, middle") << QPoint(150, 14) << true;
        QTest::newRow("caption, bottom right by the button") << QPoint(-21, 25) << true;
        QTest::newRow("above the caption") << QPoint(10, 2) << false;
        QTest::newRow("below the caption") << QPoint(10, 26) << false;
        QTest::newRow("between caption and button") << QPoint(-20, 10) << false;
        QTest::newRow("right of the button") << QPoint(-2, 10) << false;
        QTest::newRow("below the button") << QPoint(-11, 20) << false;
        // clang-format on
    }
    void aReleaseOnTheButtonOrCaptionTogglesTheSection()
    {
        QFETCH(QPoint, where);
        QFETCH(bool, toggles);
        // 154 is the open height, to which the section must return at the end. It starts open.
        ExpanderPanel section(QStringLiteral("Inicio"), 154);
        section.resize(387, 154);
        section.show();
        QVERIFY(QTest::qWaitForWindowExposed(&section));
        if (where.x() < 0)
            where.rx() += section.width();
        // The signal comes once at the end of each change, whichever way it goes, so the count is
        // 1 after closing and 2 after opening.
        QSignalSpy completed(&section, &ExpanderPanel::expandPanel);
        QTest::mouseClick(&section, Qt::LeftButton, {}, where);
        // The state turns with the click itself, while the height is only starting to change.
        QCOMPARE(section.isExpanded(), !toggles);
        QCOMPARE(section.isChanging(), toggles);
        if (!toggles)
            return;
        QTRY_COMPARE(completed.count(), 1);
        QCOMPARE(section.height(), ExpanderPanel::MinimumPanelHeight);

        // The same point must work on the closed section too, so caption and button have to keep
        // their place when it shrinks.
        QTest::mouseClick(&section, Qt::LeftButton, {}, where);
        QVERIFY(section.isExpanded());
        QTRY_COMPARE(completed.count(), 2);
        QCOMPARE(section.height(), 154);
    }

    void expanderButtonTakesTheColourOfItsState_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QRgb>("colour");
        // clang-format off
        QTest::newRow("normal") << "normal" << QRgb(0xE9F1FA);
        QTest::newRow("mouse over") << "hover" << QRgb(0xFFD9AA);
        QTest::newRow("pressed") << "down" << QRgb(0xC7D8ED);
        // clang-format on
    }
    void expanderButtonTakesTheColourOfItsState()
    {
        QFETCH(QString, state);
        QFETCH(QRgb, colour);
        const colours::ColourSet &blue = colours::colourSet(colours::Scheme::Blue);
        ExpanderPanel section(QStringLiteral("Inicio"), 154);
        // The expected colours are those of the Blue set, so the section is given it explicitly.
        section.setColours(blue.caption, blue.expander);
        section.resize(387, 154);
        section.show();
        QVERIFY(QTest::qWaitForWindowExposed(&section));
        const QPoint button = section.buttonRect().center();
        // Sent to the native window, so that Qt itself finds the widget under the mouse. The
        // pressed row passes here too, as a press happens with the mouse already over the button.
        if (state != QLatin1String("normal"))
            QTest::mouseMove(section.windowHandle(), button);
        // A press without its release, so the button is still down when the picture is taken.
        if (state == QLatin1String("down"))
            QTest::mousePress(&section, Qt::LeftButton, {}, button);
        // The lowest row inside the border, under the chevrons, is nearly the gradient's end.
        const QColor actual = section.grab().toImage().pixelColor(button.x(), section.buttonRect().bottom() - 2);
        QVERIFY2(near(actual, colour, 8), qPrintable(actual.name()));
        if (state == QLatin1String("down"))
            QTest::mouseRelease(&section, Qt::LeftButton, {}, button);
    }

    void visualStyleNamePicksTheColourSet_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<colours::Scheme>("scheme");
        // clang-format off
        QTest::newRow("NormalColor") << "NormalColor" << colours::Scheme::Blue;
        QTest::newRow("HomeStead") << "HomeStead" << colours::Scheme::Olive;
        QTest::newRow("Metallic") << "Metallic" << colours::Scheme::Silver;
        // A name without a set of its own falls back to Plain, not to Blue.
        QTest::newRow("another style") << "Royale" << colours::Scheme::Plain;
        QTest::newRow("no style") << "" << colours::Scheme::Plain;
        // clang-format on
    }
    void visualStyleNamePicksTheColourSet()
    {
        QFETCH(QString, name);
        QFETCH(colours::Scheme, scheme);
        QCOMPARE(colours::schemeForColourName(name), scheme);
    }
};

// Creates a QApplication, which the widgets need; the menu's own start-up is not involved.
QTEST_MAIN(tst_MenuWidgets)
#include "tst_menuwidgets.moc"
