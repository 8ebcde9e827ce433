// Runs arbitrary action bytes: the first byte picks the SWF version, the rest is the code. Whatever
// the bytes, the machine must end with a status, within its limits, without touching bad memory.

#include "avm1/decoder.h"
#include "avm1/machine.h"
#include "tests/support/fakeavm1host.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int version = 4 + data[0] % 7;
    const QByteArray code(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    avm1::scanActions(code);

    FakeAvm1Host host;
    FakeClip *child = host.root()->addChild(QStringLiteral("child"));
    child->addChild(QStringLiteral("inner"));
    avm1::Machine machine(host);
    machine.setStepLimit(200'000);
    machine.setRecursionLimit(64);
    machine.setStackLimit(20'000);
    machine.setObjectLimit(50'000);
    machine.setStringLimit(200'000);
    machine.setElementLimit(20'000);

    machine.run(code, version, host.root());
    machine.run(code, version, child);
    machine.tick(1000);
    machine.collectGarbage();
    machine.clipRemoved(child);
    machine.run(code, version, host.root());
    return 0;
}
