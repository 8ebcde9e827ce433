#pragma once

#include "player/enginesetup.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QVariant>

#include <functional>

class QWebEnginePage;
class QWidget;
class TfrmVideo;

namespace harness {

// Prepares the application the way the program does, with the web engine ready for Ruffle in the
// suite's own process, then runs the suite.
int runSuite(int argc, char **argv, const std::function<int(int, char **)> &suite);

// The build's folder of engine files.
QString engineFolder();

// Ruffle in this process, its files read from the folder: its page can be reached and its frames
// grabbed on any platform.
player::EngineFactory ruffleHere(const QString &folder = engineFolder());

// Our engine in this process, its view within reach of the suite.
player::NativeOpener nativeHere();

// The engines of the suite's player windows: the build's engine program, Ruffle and our engine in
// this process, the engine files read from the folder; a factory given makes every engine.
player::EngineSetup engineSetup(player::EngineFactory factory = {}, const QString &folder = engineFolder());

// Ruffle asked for outright, in the engine process as the launcher has it, whatever the movie; each
// engine's process id is noted where one is given.
player::EngineSetup inEngineProcess(qint64 *processId = nullptr);

// Writes a movie of the test pattern with a tone, made by ffmpeg; empty when ffmpeg is missing
// or fails.
QString makeMovie(const QString &folder, const QString &name, QSize size, int seconds);

// Shows the window with the movie (outer size, caption), runs check once it is visible, then closes it.
void playWhileShown(TfrmVideo &window, const QString &moviePath, QSize outer, const std::function<void()> &check,
                    const QString &caption = QStringLiteral("Lección de prueba"));

QWebEnginePage *pageOf(const QWidget &window);
// The value of a script run in the page, or an invalid value after a timeout.
QVariant evaluate(QWebEnginePage *page, const QString &script);
// The host page's own account of the player: language, playing, loaded, timedOut, panic.
QVariantMap playerState(const QWidget &window);

// The player's picture; on X11 as the screen shows it, which includes a window another process draws.
QImage grabPlayer(const QWidget &window);
// True when the image shows the test pattern rather than a plain background.
bool showsPattern(const QImage &image);
bool changesWithin(const QWidget &window, int milliseconds);
bool standsStillFor(const QWidget &window, int milliseconds);

} // namespace harness
