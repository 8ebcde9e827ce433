#include "base/application.h"
#include "base/zafreldemopublic.h"
#include "menu/tfrmmain.h"

#include "widgets/expanderpanel.h"

#include <QtTest>

#include <memory>

// The menu on a desktop scaled by two (the suite runs with QT_SCALE_FACTOR=2): the window takes
// twice the screen's pixels and shows the layout of the unscaled window.
class tst_MenuScaled : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { Parametro.clear(); }

    void theWindowTakesTwiceThePixelsWithTheSameLayout_data()
    {
        QTest::addColumn<QString>("argument");
        // clang-format off
        QTest::newRow("demonstrations") << "";
        QTest::newRow("complete course") << "zafrel9";
        QTest::newRow("spare parts") << "inv";
        // clang-format on
    }
    void theWindowTakesTwiceThePixelsWithTheSameLayout()
    {
        QFETCH(QString, argument);
        Parametro = argument;
        TfrmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (auto *section : window.findChildren<ExpanderPanel *>())
            QTRY_VERIFY(!section->isChanging());
        QCOMPARE(window.devicePixelRatioF(), 2.0);

        const QImage scaled = window.grab().toImage();
        QCOMPARE(scaled.size(), window.size() * 2);
        QImage plain(window.size(), QImage::Format_ARGB32_Premultiplied);
        plain.fill(Qt::white);
        window.render(&plain);
        // Halved, the scaled window differs from the unscaled one only where glyphs and pictures
        // are drawn finer, a few grey levels on the whole; a control out of place, or a picture
        // drawn at the wrong size, differs over its whole area.
        const QImage halved = scaled.scaled(window.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                  .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        qint64 difference = 0;
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x)
                difference += std::abs(qGray(halved.pixel(x, y)) - qGray(plain.pixel(x, y)));
        const double meanDifference = double(difference) / (plain.width() * plain.height());
        QVERIFY2(meanDifference < 6, qPrintable(QString::number(meanDifference)));
    }
};

int main(int argc, char **argv)
{
    const auto application = prepareApplication(argc, argv);
    tst_MenuScaled suite;
    return QTest::qExec(&suite, argc, argv);
}

#include "tst_menuscaled.moc"
