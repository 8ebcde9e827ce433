#include "base/application.h"
#include "base/startoptions.h"
#include "base/zafreldemopublic.h"
#include "motor/motorhost.h"
#include "sandbox/confinement.h"

#include <QLoggingCategory>

#include <cstdio>

namespace {

const QString programName = QStringLiteral("zafrel-motor");

Q_LOGGING_CATEGORY(motorLog, "zafrel.motor")

} // namespace

// Our engine process: one movie of the launcher's, loaded and played here, ended when the launcher
// closes its input. Its arguments: the movie's folder, then the movie's path.
int main(int argc, char **argv)
{
    if (const auto answered = startoptions::answerInfoRequest(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString(),
                                                              programName, texts::motorUsage))
        return *answered;
    if (argc != 3) {
        std::fputs(texts::motorUsage().toUtf8().constData(), stderr);
        return 1;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString moviePath = QString::fromLocal8Bit(argv[2]);
    // Before any thread or the application object: from here on the process reaches no network and
    // no file outside the movie's folder but what it reads to run.
    const sandbox::Confinement confinement = sandbox::confineToFolder(folder);
    // The picture is drawn into memory the launcher shows: this process needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const auto application = prepareApplication(argc, argv);
    qCInfo(motorLog).noquote() << confinement.summary();
    motor::MotorHost host;
    if (!host.start(moviePath))
        return 0;
    return application->exec();
}
