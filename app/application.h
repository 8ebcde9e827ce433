#pragma once

#include <QApplication>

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
