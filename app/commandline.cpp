/*
 * Cuts the command line with one index that only moves forward, first past blanks and empty quote
 * pairs, then through one item.
 */
#include "app/commandline.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace commandline {
namespace {

bool isBlank(QChar c) { return c.unicode() >= 1 && c.unicode() <= 32; }

} // namespace

QStringList split(QStringView line)
{
    // A NUL ends the line, as it ends the system's own command-line string.
    if (const auto nul = line.indexOf(QChar(0)); nul >= 0)
        line = line.first(nul);

    QStringList items;
    qsizetype at = 0;
    const qsizetype end = line.size();
    for (;;) {
        // Blanks may follow an empty pair, so both are skipped in turn: "" "" a yields the single
        // item a.
        for (;;) {
            while (at < end && isBlank(line[at]))
                ++at;
            if (at + 1 < end && line[at] == u'"' && line[at + 1] == u'"')
                at += 2;
            else
                break;
        }
        if (at >= end)
            return items;

        QString item;
        bool quoted = false;
        // Quotes toggle anywhere in an item, so a"b c"d becomes ab cd, and an unclosed quote takes
        // in the rest of the line.
        for (; at < end && (quoted || !isBlank(line[at])); ++at) {
            if (line[at] == u'"')
                quoted = !quoted;
            else
                item += line[at];
        }
        items << item;
    }
}

QString firstArgument(int argc, char **argv)
{
#ifdef Q_OS_WIN
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    return split(QString::fromWCharArray(GetCommandLineW())).value(1);
#else
    return argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
#endif
}

} // namespace commandline
