/*
 * Checks the verdicts of the program that sandbox::filterProgram builds from
 * sandbox::engineSyscallRules. Each data row describes a system call by architecture, number and
 * first argument; the test packs them into a seccomp_data, runs the program over it with verdict
 * and compares the returned value with the expected one.
 */
#include "sandbox/socketfilter.h"

#include <QTest>

#include <linux/audit.h>
#include <linux/seccomp.h>
#include <sys/socket.h>
#include <sys/syscall.h>

#include <cerrno>
#include <cstring>

// The filter's program run on one call, by the few classic BPF instructions it is made of, as the
// kernel would run it: the verdicts are checked here without installing anything.
namespace {

// Gives nothing if the program uses another instruction, loads from beyond the call or runs off
// its end, so such a program fails the test.
std::optional<quint32> verdict(const std::vector<sock_filter> &program, const seccomp_data &call)
{
    quint32 accumulator = 0;
    for (std::size_t at = 0; at < program.size(); ++at) {
        const sock_filter &instruction = program[at];
        switch (instruction.code) {
        case BPF_LD | BPF_W | BPF_ABS:
            // seccomp_data has 64 bytes, so a 4-byte load may start at 60 but not at 61.
            if (instruction.k + sizeof accumulator > sizeof call)
                return std::nullopt;
            std::memcpy(&accumulator, reinterpret_cast<const char *>(&call) + instruction.k, sizeof accumulator);
            break;
        case BPF_JMP | BPF_JEQ | BPF_K:
            // Jumps count from the next instruction, and the loop's own step supplies that one: at
            // 3 with an offset of 2, at becomes 5 and then 6.
            at += accumulator == instruction.k ? instruction.jt : instruction.jf;
            break;
        case BPF_JMP | BPF_JSET | BPF_K:
            at += (accumulator & instruction.k) != 0 ? instruction.jt : instruction.jf;
            break;
        case BPF_RET | BPF_K:
            return instruction.k;
        default:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

#if defined(__x86_64__)
constexpr quint32 nativeArchitecture = AUDIT_ARCH_X86_64;
#else
constexpr quint32 nativeArchitecture = AUDIT_ARCH_AARCH64;
#endif

// The low 16 bits of the verdict carry the errno that the caller sees.
constexpr quint32 refused(int error) { return SECCOMP_RET_ERRNO | quint32(error); }

} // namespace

class tst_SocketFilter final : public QObject
{
    Q_OBJECT

private slots:
    void aCallGetsTheVerdictOfItsRule_data();
    void aCallGetsTheVerdictOfItsRule();
};

void tst_SocketFilter::aCallGetsTheVerdictOfItsRule_data()
{
    QTest::addColumn<quint32>("architecture");
    QTest::addColumn<int>("number");
    QTest::addColumn<quint64>("firstArgument");
    QTest::addColumn<quint32>("expected");

    const quint32 allowed = SECCOMP_RET_ALLOW;
    QTest::newRow("a local socket is allowed") << nativeArchitecture << int(SYS_socket) << quint64(AF_UNIX) << allowed;
    QTest::newRow("an IPv4 socket is refused")
        << nativeArchitecture << int(SYS_socket) << quint64(AF_INET) << refused(EACCES);
    QTest::newRow("an IPv6 socket is refused")
        << nativeArchitecture << int(SYS_socket) << quint64(AF_INET6) << refused(EACCES);
    QTest::newRow("a netlink socket is refused")
        << nativeArchitecture << int(SYS_socket) << quint64(AF_NETLINK) << refused(EACCES);
    // The kernel takes the domain as an int and drops the upper half of the register. Here the low
    // half is AF_UNIX, though the whole value is not; the next row has AF_UNIX in the upper half,
    // where it must not count.
    QTest::newRow("a domain the kernel reads as local is allowed")
        << nativeArchitecture << int(SYS_socket) << (quint64(1) << 32 | AF_UNIX) << allowed;
    QTest::newRow("a domain the kernel reads as IPv4 is refused")
        << nativeArchitecture << int(SYS_socket) << (quint64(AF_UNIX) << 32 | AF_INET) << refused(EACCES);
    QTest::newRow("a local socket pair is allowed")
        << nativeArchitecture << int(SYS_socketpair) << quint64(AF_UNIX) << allowed;
    QTest::newRow("an IPv4 socket pair is refused")
        << nativeArchitecture << int(SYS_socketpair) << quint64(AF_INET) << refused(EACCES);
    QTest::newRow("io_uring is refused as missing")
        << nativeArchitecture << int(SYS_io_uring_setup) << quint64(8) << refused(ENOSYS);
    // The argument equals AF_INET but is a descriptor here, so the domain may be judged only after
    // the call number.
    QTest::newRow("a call no rule names is allowed whatever its argument")
        << nativeArchitecture << int(SYS_read) << quint64(AF_INET) << allowed;
    // Call numbers differ between architectures, so a number means nothing until the architecture
    // has been checked.
    QTest::newRow("a call under another architecture kills the process")
        << quint32(AUDIT_ARCH_I386) << 102 << quint64(AF_INET) << quint32(SECCOMP_RET_KILL_PROCESS);
#if defined(__x86_64__)
    // An x32 call reports the same architecture as a native one and differs by this bit in its
    // number, so the architecture check alone would let it pass.
    QTest::newRow("an x32 call kills the process")
        << nativeArchitecture << int(SYS_socket | 0x40000000) << quint64(AF_INET) << quint32(SECCOMP_RET_KILL_PROCESS);
#endif
}

void tst_SocketFilter::aCallGetsTheVerdictOfItsRule()
{
    QFETCH(quint32, architecture);
    QFETCH(int, number);
    QFETCH(quint64, firstArgument);
    QFETCH(quint32, expected);

    seccomp_data call{};
    call.nr = number;
    call.arch = architecture;
    call.args[0] = firstArgument;
    const std::optional<quint32> result = verdict(sandbox::filterProgram(sandbox::engineSyscallRules()), call);
    // Returns from the test on an empty result, so the dereference below is not reached.
    QVERIFY2(result, "the program ran off its end or used an instruction the filter should not need");
    QCOMPARE(*result, expected);
}

QTEST_APPLESS_MAIN(tst_SocketFilter)
#include "tst_socketfilter.moc"
