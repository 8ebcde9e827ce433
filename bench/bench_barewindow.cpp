// The yardstick of bench_menustart: a bare Qt window of the menu's size, in a program that links
// nothing but Qt Widgets. Started as `bench_barewindow STARTED_NS`, it prints "startMs restPss": the
// time from STARTED_NS (the monotonic clock, read by the parent before starting it) to the window's
// first exposure, and its PSS once the window has rested for a second.

#include "bench/firstexposure.h"
#include "bench/processtree.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    const qint64 startedNs = QByteArray(argv[1]).toLongLong();
    QApplication application(argc, argv);
    QWidget window;
    window.setFixedSize(622, 572);
    window.winId();
    double startMs = 0;
    bench::ExposeWatch watch(window.windowHandle(), [&] {
        startMs = double(bench::monotonicNs() - startedNs) / 1e6;
        QTimer::singleShot(1000, [&] {
            std::printf("%.1f %.1f\n", startMs, bench::pssMiB({int(getpid())}));
            QCoreApplication::quit();
        });
    });
    window.show();
    return application.exec();
}
