// Actions per second of the machine on two loops, next to the same arithmetic as plain C++ in the same run.

#include "avm1/machine.h"
#include "tests/support/actionassembler.h"
#include "tests/support/fakeavm1host.h"

#include <QElapsedTimer>

#include <cstdio>

namespace {

// Fills %1 in every program and bounds the C++ loop, so all rows add up 1 to 2,000,000 and should
// arrive at the same sum, 2000001000000.
constexpr int iterations = 2'000'000;

struct Loop
{
    const char *name;
    // %1 marks the iteration count; the text has to end in trace, because the result column is
    // read from the host's output.
    const char *program;
};

// clang-format off
const Loop loops[] = {
    {"registers (function2 style)", R"(push 0; store 1; store 2; pop
        loop: push r:1, %1; less2; not; if done
        push r:1; increment; store 1; pop
        push r:2, r:1; add2; store 2; pop
        jump loop
        done: push r:2; trace)"},
    {"named variables (SWF 5 style)", R"(push "i", 0; setvariable; push "sum", 0; setvariable
        loop: push "i"; getvariable; push %1; less2; not; if done
        push "i", "i"; getvariable; increment; setvariable
        push "sum", "sum"; getvariable; push "i"; getvariable; add2; setvariable
        jump loop
        done: push "sum"; getvariable; trace)"},
    {"function2 calls", R"(function2 add(r1:a, r2:b) regs=3 { push r:1, r:2; add2; return }
        push 0; store 1; store 2; pop
        loop: push r:1, %1; less2; not; if done
        push r:1; increment; store 1; push r:2, 2, "add"; callfunction; store 2; pop
        jump loop
        done: push r:2; trace)"},
};
// clang-format on

double plainLoop(int count)
{
    // volatile keeps the compiler from folding the loop into a formula.
    volatile double sum = 0;
    for (volatile double i = 0; i < count;) {
        // The counter is raised before it is added, as in the programs: a count of 3 gives 1 + 2 +
        // 3 = 6.
        i = i + 1;
        sum = sum + i;
    }
    return sum;
}

} // namespace

int main()
{
    std::printf("%-32s %14s %12s %10s\n", "loop", "actions/s", "ns/action", "result");
    for (const Loop &loop : loops) {
        // A new host and machine for each loop keep variables, traced output and the step count of
        // one row out of the next.
        FakeAvm1Host host;
        avm1::Machine machine(host);
        // The register loop takes 13 actions a pass, some 26 million in all, so the limit leaves
        // ample room; raise it along with a much larger iteration count.
        machine.setStepLimit(1'000'000'000);
        const QByteArray code = assembleActions(QString::fromUtf8(loop.program).arg(iterations), 8);
        QElapsedTimer timer;
        // Assembling is done by now, so only the run is timed.
        timer.start();
        const avm1::Status status = machine.run(code, 8, host.root());
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        const double steps = double(machine.stepsTaken());
        std::printf("%-32s %14.0f %12.1f %10s%s\n", loop.name, steps / seconds, seconds * 1e9 / steps,
                    qPrintable(host.output().value(0)), status == avm1::Status::Completed ? "" : " (stopped)");
    }
    QElapsedTimer timer;
    timer.start();
    const double sum = plainLoop(iterations);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    // This row counts passes, not actions: one pass does the work of 13 actions in the register
    // loop.
    std::printf("%-32s %14.0f %12.1f %10s   (iterations/s: the same sum in C++)\n", "plain C++ loop",
                iterations / seconds, seconds * 1e9 / iterations, qPrintable(avm1::numberToString(sum)));
    return 0;
}
