#include "player/ruffle/engineprocesses.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace player {

namespace {

// The name the system gives the web engine's processes (their file name, cut to 15 letters).
constexpr char helperName[] = "QtWebEngineProc";

struct ProcessState
{
    QByteArray name;
    char state = 0;
    qint64 parent = 0;
};

// From /proc/<pid>/stat: "pid (name) state parent ...", the name possibly holding blanks.
ProcessState processState(const QString &pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray stat = file.readAll();
    const qsizetype open = stat.indexOf('(');
    const qsizetype close = stat.lastIndexOf(')');
    if (open < 0 || close < open)
        return {};
    const QList<QByteArray> rest = stat.mid(close + 2).split(' ');
    if (rest.size() < 2 || rest[0].isEmpty())
        return {};
    return {stat.mid(open + 1, close - open - 1), rest[0].at(0), rest[1].toLongLong()};
}

} // namespace

bool limitRendererMemory(qint64 pid)
{
    if (pid <= 0)
        return false;
    // The data limit counts the memory a process has made writable, not the address space it only
    // reserves: the script engine reserves many gigabytes of address space for WebAssembly and
    // runs normally under this limit, where an address-space limit would stop it from starting.
    // The web engine's own sandbox puts a data limit of 16 GiB on its renderers.
    const rlimit ceiling = {rendererMemoryCeiling, rendererMemoryCeiling};
    return ::prlimit(pid_t(pid), RLIMIT_DATA, &ceiling, nullptr) == 0;
}

void reapDeadEngineHelpers()
{
    const qint64 self = ::getpid();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isPid = false;
        const int pid = entry.toInt(&isPid);
        if (!isPid)
            continue;
        const ProcessState process = processState(entry);
        if (process.parent == self && process.state == 'Z' && process.name == helperName)
            ::waitpid(pid, nullptr, WNOHANG);
    }
}

} // namespace player
