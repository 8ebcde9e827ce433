/*
 * Checks which Qt platform name is chosen from a set of environment variables: "xcb" for a Wayland
 * session that also has an X display, and an empty name otherwise.
 */
#include "base/windowsystem.h"

#include <QTest>

class TestWindowSystem : public QObject
{
    Q_OBJECT

private slots:
    void choosesThePlatform_data()
    {
        QTest::addColumn<QStringList>("variables");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("X11 desktop") << QStringList{"DISPLAY=:0"} << QByteArray();
        QTest::newRow("Wayland with XWayland")
            << QStringList{"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0"} << QByteArray("xcb");
        // The session type alone is enough to count as Wayland, without WAYLAND_DISPLAY.
        QTest::newRow("Wayland session named only")
            << QStringList{"XDG_SESSION_TYPE=wayland", "DISPLAY=:1"} << QByteArray("xcb");
        QTest::newRow("Wayland without XWayland") << QStringList{"WAYLAND_DISPLAY=wayland-0"} << QByteArray();
        QTest::newRow("the user's choice is kept")
            << QStringList{"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0", "QT_QPA_PLATFORM=wayland"} << QByteArray();
        QTest::newRow("no desktop") << QStringList{} << QByteArray();
    }

    void choosesThePlatform()
    {
        QFETCH(QStringList, variables);
        QFETCH(QByteArray, expected);
        // Starts empty, so the variables of the machine running the test have no influence.
        QProcessEnvironment environment;
        for (const QString &variable : variables)
            environment.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
        // An empty result means that no platform is put forward.
        QCOMPARE(windowsystem::platformFor(environment), expected);
    }
};

QTEST_GUILESS_MAIN(TestWindowSystem)
#include "tst_windowsystem.moc"
