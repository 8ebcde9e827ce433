/*
 * Chooses X11 when the session offers both Wayland and X11, and hands the choice to Qt through the
 * environment.
 */
#include "base/windowsystem.h"

namespace windowsystem {

QByteArray platformFor(const QProcessEnvironment &environment)
{
    if (!environment.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty())
        return {};
    const bool wayland = !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty() ||
                         environment.value(QStringLiteral("XDG_SESSION_TYPE")) == QLatin1String("wayland");
    const bool x11 = !environment.value(QStringLiteral("DISPLAY")).isEmpty();
    // With WAYLAND_DISPLAY=wayland-0 and DISPLAY=:0 this gives xcb; without DISPLAY it is empty
    // and Qt decides.
    return wayland && x11 ? QByteArrayLiteral("xcb") : QByteArray();
}

void choosePlatform()
{
    const QByteArray platform = platformFor(QProcessEnvironment::systemEnvironment());
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
}

} // namespace windowsystem
