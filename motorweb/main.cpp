#include "base/application.h"
#include "base/startoptions.h"
#include "base/zafreldemopublic.h"
#include "motorweb/enginehost.h"
#include "player/ruffle/playerprocess.h"

#include <QCommandLineParser>

#include <algorithm>
#include <cstdio>

namespace {

const QString programName = QStringLiteral("zafrel-motorweb");

// The parser's own complaint is in English and names the launcher; ours names this program.
// The parser knows the option only by its bare name; the message shows it as it was typed.
QString optionError(const QCommandLineParser &parser, const QStringList &arguments)
{
    if (parser.unknownOptionNames().isEmpty())
        return texts::format(texts::missingValueFormat(), {programName, arguments.constLast()});
    const QString name = parser.unknownOptionNames().constFirst();
    const auto typed = std::find_if(arguments.cbegin() + 1, arguments.cend(), [&name](const QString &argument) {
        const QString option = argument.section(QLatin1Char('='), 0, 0);
        return option == QLatin1Char('-') + name || option == QLatin1String("--") + name;
    });
    return texts::format(texts::unknownOptionFormat(),
                         {programName, typed == arguments.cend() ? name : typed->section(QLatin1Char('='), 0, 0)});
}

} // namespace

// The engine process: Ruffle for one play of the launcher, ended when the launcher closes its input.
int main(int argc, char **argv)
{
    if (const auto answered = startoptions::answerInfoRequest(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString(),
                                                              programName, texts::engineUsage))
        return *answered;
    motorweb::chooseQuickBackend();
    player::prepareProcess();
    const auto application = prepareApplication(argc, argv);
    // Screen readers list this process beside the launcher: it is named for what it is to the user.
    QGuiApplication::setApplicationName(texts::engineProcessName());
    QCommandLineParser parser;
    const QCommandLineOption engineFolder(QStringLiteral("engine-folder"), QString(), QStringLiteral("folder"));
    parser.addOption(engineFolder);
    const QStringList arguments = QCoreApplication::arguments();
    if (!parser.parse(arguments)) {
        std::fputs((optionError(parser, arguments) + QLatin1Char('\n')).toUtf8().constData(), stderr);
        return 1;
    }
    motorweb::EngineHost host;
    if (!host.start(parser.value(engineFolder)))
        return 1;
    return application->exec();
}
