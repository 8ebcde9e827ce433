#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Command-line tools run as a test runs them: without a display, whatever the caller's environment
// says, since they must work without one.
namespace testsupport {

QProcessEnvironment environmentWithoutDisplay();

struct ToolRun
{
    int exitCode = -1; // -1 when the tool crashed or did not finish in time
    QString out;
    QString err;
};

ToolRun runWithoutDisplay(const QString &program, const QStringList &arguments, int timeoutMs = 60000);

} // namespace testsupport
