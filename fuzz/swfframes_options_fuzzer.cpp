// Parses swfframes command lines: the input is the arguments, one a line.

#include "tools/swfframes/options.h"

#include <QString>
#include <QStringList>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    swfframes::parseOptions(text.split(u'\n'));
    return 0;
}
