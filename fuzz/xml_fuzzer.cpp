// Any bytes as the text of an XML document: parsed by the reader alone, then through XML objects, cloned
// and printed. Whatever the text, the reader ends with one of Flash's statuses, it never closes an element
// it did not open, escaped text reads back as it was, and the machine ends within its limits.

#include "avm1/machine.h"
#include "avm1/xmlparser.h"
#include "tests/support/actionassembler.h"
#include "tests/support/fakeavm1host.h"

#include <cstdint>

namespace {

class DepthCheck final : public avm1::xml::ParseListener
{
public:
    void openElement(const QString &, const std::vector<std::pair<QString, QString>> &) override { ++depth; }
    void closeElement() override
    {
        if (--depth < 0)
            __builtin_trap();
    }
    void text(const QString &value) override
    {
        if (avm1::xml::unescape(avm1::xml::escape(value)) != value)
            __builtin_trap();
    }
    void xmlDeclaration(const QString &) override {}
    void docType(const QString &) override {}

    qsizetype depth = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString source = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const bool ignoreWhite : {false, true}) {
        DepthCheck check;
        const int status = int(avm1::xml::parse(source, ignoreWhite, check));
        if (status > 0 || status < -10 || status == -1 || status == -7)
            __builtin_trap();
    }

    FakeAvm1Host host;
    avm1::Machine machine(host);
    machine.setStepLimit(200'000);
    machine.setObjectLimit(50'000);
    machine.setStringLimit(200'000);
    machine.global()->define(QStringLiteral("source"), source);
    static const QByteArray program = assembleActions(QStringLiteral(R"(
        push "doc", "source"; getvariable; push 1, "XML"; newobject; setvariable
        push 0, "doc"; getvariable; push "toString"; callmethod; trace
        push "copy", true, 1, "doc"; getvariable; push "cloneNode"; callmethod; setvariable
        push 0, "copy"; getvariable; push "toString"; callmethod; trace
        push "doc"; getvariable; push "ignoreWhite", true; setmember
        push "source"; getvariable; push 1, "doc"; getvariable; push "parseXML"; callmethod; pop
        push 0, "doc"; getvariable; push "firstChild"; getmember; push "removeNode"; callmethod; pop
        push 0, "doc"; getvariable; push "toString"; callmethod; trace)"));
    machine.run(program, 8, host.root());
    machine.collectGarbage();
    return 0;
}
