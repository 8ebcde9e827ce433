#pragma once

#include "base/application.h"

#include <QString>

#include <exception>
#include <functional>
#include <memory>

class QWidget;

// Builds the main window; runs once the application object and its title are ready.
using MainWindowFactory = std::function<QWidget *()>;

// The whole life of the process: keeps the first argument, prepares the application, creates the
// main window, runs the event loop until it closes. Returns the exit code: 0 after the window has
// closed or after answering --help or --version, 1 when the window could not be created.
int runProgram(int argc, char **argv, const MainWindowFactory &createMainWindow);

// The text of the last-resort "Application Error" box for an error before the event loop runs.
QString applicationErrorText(const std::exception &error, const QString &module);
