#pragma once

#include <QList>

// Figures of this process and all its descendants (a player window's web engine runs in children),
// read from /proc.
namespace bench {

QList<int> processTree();    // this process first, then its descendants
double treeCpuSeconds();     // user and system time
double childrenCpuSeconds(); // user and system time of the children that ended and were waited for
double pssMiB(const QList<int> &pids);
double treePssMiB();
double median(QList<double> values);
double threadCpuSeconds(); // the calling thread's user and system time

// The peak PSS of the tree, read now and then. Reading it walks /proc and the page tables, which costs
// the tree CPU of its own: that CPU is kept apart so that it can be taken off what is measured.
class MemorySampler
{
public:
    void sample();
    double peakMiB() const { return peak; }
    double cpuSeconds() const { return spent; }

private:
    double peak = 0;
    double spent = 0;
};

} // namespace bench
