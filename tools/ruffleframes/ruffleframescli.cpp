/*
 * Carries a command line through to an exit code: a usage error or a request for help ends the run
 * before any rendering starts. Otherwise one render call does the work, and a status other than Ok
 * or Refused shares its exit code with a bad command line.
 */
#include "tools/ruffleframes/ruffleframescli.h"

#include "oracle/ruffleframes.h"

#include <QTextStream>

namespace ruffleframescli {

namespace {

using Status = oracle::RuffleFrames::Result::Status;

QString usageError(const QString &reason)
{
    return QStringLiteral("ruffleframes: ") + reason + QLatin1Char('\n') + usageLine() +
           QStringLiteral("Pruebe «ruffleframes --help» para más información.\n");
}

} // namespace

int run(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    const ParsedArguments parsed = parseArguments(arguments);
    // Tested before help, so when both are set the error wins.
    if (!parsed.error.isEmpty()) {
        err << usageError(parsed.error);
        return BadUsage;
    }
    const Options &options = parsed.options;
    if (options.help) {
        out << usageLine() << helpText();
        return Done;
    }
    const oracle::RuffleFrames::Result result = oracle::RuffleFrames::render(
        options.movie, options.size, options.quality, options.frames, options.outDir, options.trace ? &out : nullptr);
    // Pushes buffered traces out first, so that they come before an error message when both
    // streams share a terminal.
    out.flush();
    if (result.status == Status::Ok)
        return Done;
    err << QStringLiteral("ruffleframes: ") << result.message << '\n';
    return result.status == Status::Refused ? EngineRefused : BadUsage;
}

} // namespace ruffleframescli
