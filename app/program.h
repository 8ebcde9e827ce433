#pragma once

#include "app/application.h"

#include <QString>

#include <exception>
#include <functional>
#include <memory>

class QWidget;

// Sets up the process and makes the application object the way the program runs: no desktop
// scaling, the default error handler, the program's names and icon, the
// string table, the title of its boxes and its fonts. Call once, before any other Qt object; argc
// must outlive the application object. The program, its tests and its benchmarks all start here.
std::unique_ptr<ZafrelApplication> prepareApplication(int &argc, char **argv);

// Builds the main window; runs once the application object and its title are ready.
using MainWindowFactory = std::function<QWidget *()>;

// The whole life of the process: keeps the first argument, prepares the application, creates the
// main window, runs the event loop until it closes. Returns the exit code: 0 after the window has
// closed, 1 when the window could not be created.
int runProgram(int argc, char **argv, const MainWindowFactory &createMainWindow);

// The text of the last-resort "Application Error" box for an error before the event loop runs.
QString applicationErrorText(const std::exception &error, const QString &module);
