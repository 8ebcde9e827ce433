/*
 * Drives the menu's scroll box and expander panel as real, shown widgets and checks what a user
 * would see: scroll positions, bar visibility and painted colours. The scrolling tests start from
 * tallList and compare the bar's value with the position of the contents, which move up as the
 * value grows. Because scrolling and layout finish in the event loop, several checks wait with
 * QTRY macros instead of comparing at once. The last test covers the mapping from a visual style
 * name to a colour scheme and needs no widget.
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
    // The contents are 1200 high in a box of 366, leaving plenty of room for the steps tested. The
    // result is null if the window is not exposed before the wait times out.
    auto box = std::make_unique<SmoothScrollBox>();
    box->resize(387, 366);
    box->contents()->setMinimumHeight(1200);
    box->show();
    return QTest::qWaitForWindowExposed(box.get()) ? std::move(box) : nullptr;
}

// Compares each channel separately and ignores alpha. With a tolerance of 8, an expected red of
// 0xE9 (233) accepts 225 to 241.
bool near(QColor actual, QRgb expected, int tolerance)
{
    const QColor e(expected);
    return std::abs(actual.red() - e.red()) <= tolerance && std::abs(actual.green() - e.green()) <= tolerance &&
           std::abs(actual.blue() - e.blue()) <= tolerance;
}

// Turns the recorded valueChanged signals into the list of positions passed through, so a test can
// check the path and not just its end.
QList<int> values(const QSignalSpy &spy)
{
    QList<int> found;
    for (const auto &arguments : spy)
        found << arguments.first().toInt();
    return found;
}

} // namespace

// Each widget test builds its own box or panel, so no scroll position or button state carries over
// to the next.
class tst_MenuWidgets : public QObject
{
    Q_OBJECT

private slots:
    void scrollStepsAreCarriedOutInEqualMoves_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QAbstractSlider::SliderAction>("action");
        QTest::addColumn<QList<int>>("moves");
        // clang-format off
        QTest::newRow("line down") << 0 << QAbstractSlider::SliderSingleStepAdd << QList<int>{8, 16, 24, 32};
        QTest::newRow("line up") << 100 << QAbstractSlider::SliderSingleStepSub << QList<int>{92, 84, 76, 68};
        // The target is limited to the range before it is divided: from 20 only 20 remain, so the
        // four moves are 5 each instead of 8.
        QTest::newRow("line up near the top") << 20 << QAbstractSlider::SliderSingleStepSub << QList<int>{15, 10, 5, 0};
        // A page of 329 in twelve moves gives 27 each by whole division. Eleven of them reach 297,
        // and the last takes the remaining 32 to land exactly on 329.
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
        // Created after setValue, so the jump to the start position is not recorded as a move.
        QSignalSpy moved(bar, &QScrollBar::valueChanged);
        bar->triggerAction(action);
        // Triggering the action must not move the bar at once; the moves come later, while
        // QTRY_COMPARE runs the event loop until the whole list matches or the wait times out.
        QCOMPARE(bar->value(), start);
        QTRY_COMPARE(values(moved), moves);
        QCOMPARE(box->contents()->y(), -moves.last());
    }

    void theWheelScrollsNothing()
    {
        const auto box = tallList();
        // Both widgets get the event because either may be under the pointer, and a scroll bar
        // normally handles the wheel by itself. An angle of -120 is one ordinary notch downwards.
        for (QWidget *target :
             {static_cast<QWidget *>(box->viewport()), static_cast<QWidget *>(box->verticalScrollBar())}) {
            const QPointF at = target->rect().center();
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
        // While the thumb is held, only the slider position changes. Releasing it turns that
        // position into the value, and the contents then jump to -200.
        bar->setSliderPosition(200);
        QCOMPARE(box->contents()->y(), 0);
        bar->setSliderDown(false);
        QCOMPARE(box->contents()->y(), -200);
    }

    void theBarShowsOnlyWhenTheListIsTaller()
    {
        const auto box = tallList();
        QVERIFY(box->verticalScrollBar()->isVisible());
        // The visible bar takes 17 from the width, leaving 370 for the contents.
        QCOMPARE(box->contents()->width(), 387 - 17);
        // At 286 the contents fit into the height of 366. The bar disappears once the layout has
        // been redone, hence the wait, and the contents get the full width back.
        box->contents()->setMinimumHeight(286);
        QTRY_VERIFY(!box->verticalScrollBar()->isVisible());
        QCOMPARE(box->contents()->width(), 387);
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
        section.setColours(blue.caption, blue.expander);
        section.resize(387, 154);
        section.show();
        QVERIFY(QTest::qWaitForWindowExposed(&section));
        const QPoint button = section.buttonRect().center();
        // The pressed state also needs the pointer over the button first. The move goes to the
        // window handle, so it arrives the way a real pointer move would and updates the hover
        // state.
        if (state != QLatin1String("normal"))
            QTest::mouseMove(section.windowHandle(), button);
        if (state == QLatin1String("down"))
            QTest::mousePress(&section, Qt::LeftButton, {}, button);
        // The lowest row inside the border, under the chevrons, is nearly the gradient's end.
        const QColor actual = section.grab().toImage().pixelColor(button.x(), section.buttonRect().bottom() - 2);
        // The sampled pixel is close to the end colour but not equal to it, which the tolerance
        // allows for; the message gives the colour actually found.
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
        // Any name that is not recognised, including an empty one, falls back to the plain scheme.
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

// Widgets need a QApplication, which this macro creates before running the tests.
QTEST_MAIN(tst_MenuWidgets)
#include "tst_menuwidgets.moc"
