#pragma once

#include <QApplication>

#include <memory>

// The application object. Its default error handler catches an error escaping any event
// handler, shows it in the error box and lets the program go on.
class ZafrelApplication final : public QApplication
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ZafrelApplication)

public:
    ZafrelApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};

// Sets up the process and makes the application object the way the program runs: the default
// error handler, the program's names and icon, the string table, the title of its boxes and its
// fonts. Call once, before any other Qt object; argc must outlive the application object. The
// program, its engine process, its tests and its benchmarks all start here.
std::unique_ptr<ZafrelApplication> prepareApplication(int &argc, char **argv);
