/*
 * Answers the two information options before the real application starts, and leaves any other
 * first argument to the caller.
 */
#include "base/startoptions.h"

#include "base/zafreldemopublic.h"

#include <QCoreApplication>

#include <cstdio>

namespace startoptions {

std::optional<int> answerInfoRequest(const QString &firstArgument, const QString &program, QString (*usage)())
{
    if (firstArgument == QLatin1String("--version")) {
        std::fputs((program + QStringLiteral(" " ZAFREL_VERSION "\n")).toUtf8().constData(), stdout);
        return 0;
    }
    if (firstArgument != QLatin1String("--help"))
        return std::nullopt;
    static char name[] = "zafrel";
    char *argv[] = {name, nullptr};
    int argc = 1;
    // The string table installs into the current application object, so usage() needs this one to
    // find its text.
    const QCoreApplication core(argc, argv);
    texts::installStringTable();
    std::fputs(usage().toUtf8().constData(), stdout);
    return 0;
}

} // namespace startoptions
