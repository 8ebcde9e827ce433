#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace sandbox {

enum class Access { Read, ReadExecute, ReadWrite };

struct PathRule
{
    QByteArray path;
    Access access = Access::Read;
};

// Where the engine process may go: its movie folder and its own program folder to read, and what
// a Qt program with fonts and PulseAudio sound reads to run; it writes only under /dev and in the
// user's runtime folder. A place that does not exist is left out.
std::vector<PathRule> enginePathRules(const QString &movieFolder);

struct LandlockOutcome
{
    int abi = 0; // 0: the kernel offers no Landlock
    bool filesConfined = false;
    bool tcpRefused = false;
    QStringList shortfalls;
};

// Restricts the calling thread and the threads and processes it starts later to the rules, with
// every right of the kernel's Landlock version that the rules do not grant refused. Needs
// no_new_privs set.
LandlockOutcome restrictToPaths(const std::vector<PathRule> &rules);

} // namespace sandbox
