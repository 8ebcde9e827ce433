/*
 * Runs a command-line program without display variables and collects its exit code and UTF-8
 * output.
 */
#include "tests/support/toolrun.h"

#include <QProcess>

namespace testsupport {

QProcessEnvironment environmentWithoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    return environment;
}

ToolRun runWithoutDisplay(const QString &program, const QStringList &arguments, int timeoutMs)
{
    QProcess process;
    process.setProcessEnvironment(environmentWithoutDisplay());
    process.start(program, arguments);
    // A program that fails to start, times out or crashes yields the default ToolRun: exitCode -1
    // and two empty strings, so partial output is dropped.
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace testsupport
