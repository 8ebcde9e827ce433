/*
 * Builds a classic BPF program from system call rules and installs it as a seccomp filter.
 * filterProgram first checks the architecture, then loads the call number once and lets appendRule
 * add a block per rule; a call that matches no block falls through to the final allow. Jumps are
 * relative counts of instructions to skip, so a block's length and its jump offsets must change
 * together.
 */
#include "sandbox/socketfilter.h"

#include <linux/audit.h>
#include <linux/seccomp.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>

namespace sandbox {

namespace {

#if defined(__x86_64__)
constexpr quint32 nativeArchitecture = AUDIT_ARCH_X86_64;
// x32 calls share x86_64's architecture value and differ only by this bit of the number.
constexpr quint32 foreignNumberBits = 0x40000000U;
#elif defined(__aarch64__)
constexpr quint32 nativeArchitecture = AUDIT_ARCH_AARCH64;
// Zero makes filterProgram leave out the test for foreign numbers.
constexpr quint32 foreignNumberBits = 0;
#else
#error "the engine's system call filter knows x86_64 and aarch64 only"
#endif

// The kernel reads a socket's domain as an int, so the low half of the argument is all it sees.
constexpr quint32 lowHalfOffset(unsigned index)
{
    // The arguments start at byte 16, so argument 0 is read at 16 on a little-endian machine and
    // at 20 on a big-endian one.
    const quint32 argument = offsetof(seccomp_data, args) + index * sizeof(quint64);
    return __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? argument : argument + sizeof(quint32);
}

constexpr sock_filter statement(quint16 code, quint32 value) { return BPF_STMT(code, value); }

constexpr sock_filter jumpIfEqual(quint32 value, quint8 whenEqual, quint8 otherwise)
{
    return BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, value, whenEqual, otherwise);
}

void appendRule(std::vector<sock_filter> &program, const SyscallRule &rule)
{
    // The mask keeps the error number within the data bits, so it cannot alter the action.
    const sock_filter refuse = statement(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (rule.deniedErrno & SECCOMP_RET_DATA));
    if (!rule.allowedWhen) {
        program.push_back(jumpIfEqual(quint32(rule.number), 0, 1));
        program.push_back(refuse);
        return;
    }
    // For socket with AF_UNIX the second test skips nothing and reaches the allow; any other
    // domain skips that one instruction and is refused. Loading the argument overwrites the call
    // number, which is harmless only because both ways out return.
    const std::array<sock_filter, 4> body = {
        statement(BPF_LD | BPF_W | BPF_ABS, lowHalfOffset(rule.allowedWhen->index)),
        jumpIfEqual(rule.allowedWhen->value, 0, 1),
        statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        refuse,
    };
    program.push_back(jumpIfEqual(quint32(rule.number), 0, quint8(body.size())));
    program.insert(program.end(), body.begin(), body.end());
}

constexpr std::array engineRules = {
    SyscallRule{SYS_socket, SyscallRule::ArgumentIs{0, AF_UNIX}, EACCES},
    SyscallRule{SYS_socketpair, SyscallRule::ArgumentIs{0, AF_UNIX}, EACCES},
    SyscallRule{SYS_io_uring_setup, std::nullopt, ENOSYS},
};

} // namespace

// The span points at a constant with static storage, so it stays valid for the whole run.
std::span<const SyscallRule> engineSyscallRules() { return engineRules; }

std::vector<sock_filter> filterProgram(std::span<const SyscallRule> rules)
{
    // The architecture must be tested before the number, since the same number means different
    // calls on different architectures.
    const sock_filter kill = statement(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS);
    std::vector<sock_filter> program = {
        statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        jumpIfEqual(nativeArchitecture, 1, 0),
        kill,
        statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    if (foreignNumberBits != 0) {
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, foreignNumberBits, 0, 1));
        program.push_back(kill);
    }
    // Each rule's body ends in a return, so the number stays in the accumulator for the next rule.
    for (const SyscallRule &rule : rules)
        appendRule(program, rule);
    program.push_back(statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    return program;
}

QString installFilter(const std::vector<sock_filter> &program)
{
    sock_fprog header{quint16(program.size()), const_cast<sock_filter *>(program.data())};
    // TSYNC covers all threads or none: a positive result is the id of a thread that could not
    // follow, and then no thread has the filter.
    const long result = syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC, &header);
    if (result < 0)
        return QStringLiteral("seccomp: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    if (result > 0)
        return QStringLiteral("seccomp: thread %1 could not take the filter").arg(result);
    return {};
}

} // namespace sandbox
