// Feeds swfframes' command-line reader random command lines: the input split at zero bytes into
// arguments, each read as UTF-8. An error is one line; whatever the reader accepts is a command it
// can carry out.

#include "tools/swfframes/options.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QStringList arguments;
    for (const QByteArray &argument : bytes.split('\0'))
        arguments.append(QString::fromUtf8(argument));

    const swfframes::ParsedOptions parsed = swfframes::parseOptions(arguments);
    if (!parsed.error.isEmpty()) {
        if (parsed.error.contains(QLatin1Char('\n')))
            std::abort();
        return 0;
    }
    const swfframes::Options &options = parsed.options;
    if (options.help)
        return 0;
    const bool sizeFits = !options.size || (options.size->width() >= 1 && options.size->height() >= 1 &&
                                            options.size->width() <= swfframes::largestSide &&
                                            options.size->height() <= swfframes::largestSide);
    const bool framesCount = !options.frames.empty() &&
                             std::all_of(options.frames.cbegin(), options.frames.cend(), [](int f) { return f >= 1; });
    if (!sizeFits || !framesCount)
        std::abort();
    return 0;
}
