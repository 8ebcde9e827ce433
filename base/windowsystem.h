#pragma once

#include <QByteArray>
#include <QProcessEnvironment>

// The window system the program's windows go to. The web engine's picture is a window of another
// process drawn inside the player window, which only X11 allows; on a Wayland desktop the program
// therefore goes through the desktop's X11 server (XWayland) when it has one.
namespace windowsystem {

// The Qt platform to ask for in this environment, or empty for Qt's own choice (a platform the
// user chose is always kept).
QByteArray platformFor(const QProcessEnvironment &environment);

// Asks for that platform before the application object exists; its engine processes inherit it.
void choosePlatform();

} // namespace windowsystem
