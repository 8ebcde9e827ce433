/*
 * Measures the CPU time and memory of this process and its descendants, from /proc and the
 * kernel's usage counters. processTree() scans /proc once and puts this process at index 0, an
 * order treeCpuSeconds() relies on when it starts at index 1. Processes can end between that scan
 * and the later reads, so a pid whose file can't be opened adds nothing to the sums.
 */
#include "bench/processtree.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>

#include <algorithm>
#include <ctime>
#include <sys/resource.h>
#include <unistd.h>

namespace bench {

namespace {

// The fields of /proc/<pid>/stat after the command name: [0] state, [1] parent, [11] utime, [12] stime.
QList<QByteArray> statFields(int pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    // The command name can hold spaces and parentheses itself, so the split starts two characters
    // after the last ')': "7 (a b) S 1" gives "S" and "1".
    return line.mid(line.lastIndexOf(')') + 2).split(' ');
}

double usageSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

} // namespace

QList<int> processTree()
{
    QHash<int, QList<int>> children;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const int pid = entry.toInt(&isPid);
        if (!isPid)
            continue;
        const QList<QByteArray> fields = statFields(pid);
        if (fields.size() > 1)
            children[fields.at(1).toInt()].append(pid);
    }
    // The list grows while it is walked: each pid appends its children, and their children follow
    // when the index reaches them. If 10 is the parent of 11 and 12, and 11 of 13, the result is
    // 10, 11, 12, 13.
    QList<int> tree{int(getpid())};
    for (qsizetype i = 0; i < tree.size(); ++i)
        tree += children.value(tree.at(i));
    return tree;
}

double treeCpuSeconds()
{
    // This process's own time to the microsecond; /proc counts in clock ticks of 10 ms, as much as
    // a quiet player spends in half a second. Its descendants' from /proc.
    const double ticks = double(sysconf(_SC_CLK_TCK));
    double seconds = usageSeconds(RUSAGE_SELF);
    const QList<int> tree = processTree();
    for (qsizetype i = 1; i < tree.size(); ++i) {
        const QList<QByteArray> fields = statFields(tree.at(i));
        if (fields.size() > 12)
            seconds += (fields.at(11).toDouble() + fields.at(12).toDouble()) / ticks;
    }
    return seconds;
}

double childrenCpuSeconds() { return usageSeconds(RUSAGE_CHILDREN); }

double pssMiB(const QList<int> &pids)
{
    qint64 kib = 0;
    for (const int pid : pids) {
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
        if (!rollup.open(QIODevice::ReadOnly))
            continue;
        // A line such as "Pss:   2048 kB" adds 2048. The colon in the prefix keeps out the finer
        // figures, such as "Pss_Anon:", which would be counted twice.
        for (const QByteArray &line : rollup.readAll().split('\n'))
            if (line.startsWith("Pss:"))
                kib += line.mid(4).trimmed().split(' ').value(0).toLongLong();
    }
    return double(kib) / 1024.0;
}

double treePssMiB() { return pssMiB(processTree()); }

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    // An even count averages the two middle values: 1, 2, 4, 10 gives (2 + 4) / 2 = 3.
    const qsizetype middle = values.size() / 2;
    return values.size() % 2 ? values.at(middle) : (values.at(middle - 1) + values.at(middle)) / 2;
}

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void MemorySampler::sample()
{
    // The walk runs on the calling thread, so that thread's clock catches its cost without the
    // work other threads do meanwhile.
    const double before = threadCpuSeconds();
    peak = std::max(peak, treePssMiB());
    spent += threadCpuSeconds() - before;
}

} // namespace bench
