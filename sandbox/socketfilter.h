#pragma once

#include <QString>

#include <linux/filter.h>

#include <optional>
#include <span>
#include <vector>

namespace sandbox {

// One system call that the filter looks at: allowed when its argument matches, refused with
// `deniedErrno` otherwise (always refused when there is no argument to match).
struct SyscallRule
{
    struct ArgumentIs
    {
        unsigned index = 0;
        quint32 value = 0;
    };

    int number = 0;
    std::optional<ArgumentIs> allowedWhen;
    int deniedErrno = 0;
};

// The rules of the engine process: sockets of the local kind only, and no io_uring, whose
// requests open sockets without a system call the filter would see.
std::span<const SyscallRule> engineSyscallRules();

// The classic BPF program for the rules, for this build's architecture: a call made under another
// one (or an x32 call on x86_64) kills the process, any call no rule names is allowed.
std::vector<sock_filter> filterProgram(std::span<const SyscallRule> rules);

// Installs the program on every thread of the process, which must have no_new_privs set. Empty on success,
// otherwise why it could not.
QString installFilter(const std::vector<sock_filter> &program);

} // namespace sandbox
