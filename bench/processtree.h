#pragma once

#include <QList>

// Figures of this process and all its descendants (a player window's web engine runs in children),
// read from /proc.
namespace bench {

QList<int> processTree(); // this process first, then its descendants
double treeCpuSeconds();  // user and system time
double pssMiB(const QList<int> &pids);
double treePssMiB();
double median(QList<double> values);

} // namespace bench
