#include "sandbox/confinement.h"

#include "sandbox/filerules.h"
#include "sandbox/socketfilter.h"

#include <sys/prctl.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace sandbox {

namespace {

int threadCount()
{
    std::error_code error;
    int count = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/self/task", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
        ++count;
    return count;
}

} // namespace

QString Confinement::summary() const
{
    QStringList held;
    if (socketsLocalOnly)
        held << QStringLiteral("local sockets only");
    if (filesConfined)
        held << QStringLiteral("files confined (Landlock %1)").arg(landlockAbi);
    if (tcpRefused)
        held << QStringLiteral("TCP refused");
    QString line = QStringLiteral("confinement: %1").arg(held.isEmpty() ? QStringLiteral("none") : held.join(", "));
    if (!shortfalls.isEmpty())
        line += QStringLiteral("; not applied: ") + shortfalls.join("; ");
    return line;
}

// The network is closed by a seccomp filter rather than by a network namespace of an unprivileged
// user namespace: the filter needs no setting of the system (Debian can turn such namespaces off,
// Ubuntu's AppArmor does by default), leaves the abstract local sockets of X11 and the launcher
// reachable, and holds for threads that already exist.
Confinement confineToFolder(const QString &movieFolder)
{
    Confinement confinement;
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        confinement.shortfalls << QStringLiteral("no_new_privs: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return confinement;
    }
    if (const int threads = threadCount(); threads > 1) {
        confinement.shortfalls << QStringLiteral(
                                      "files: %1 threads are running, Landlock would hold for the calling one only")
                                      .arg(threads);
    } else {
        LandlockOutcome files = restrictToPaths(enginePathRules(movieFolder));
        confinement.landlockAbi = files.abi;
        confinement.filesConfined = files.filesConfined;
        confinement.tcpRefused = files.tcpRefused;
        confinement.shortfalls << files.shortfalls;
    }
    const QString filterFailure = installFilter(filterProgram(engineSyscallRules()));
    confinement.socketsLocalOnly = filterFailure.isEmpty();
    if (!filterFailure.isEmpty())
        confinement.shortfalls << filterFailure;
    return confinement;
}

} // namespace sandbox
