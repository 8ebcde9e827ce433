/*
 * Starts this same executable again and returns the space-separated words of its last output line,
 * or an empty list when it fails to start, runs over two minutes, crashes or exits nonzero.
 */
#include "bench/runself.h"

#include <QCoreApplication>
#include <QProcess>

namespace bench {

QList<QByteArray> runSelf(const QStringList &arguments, const QProcessEnvironment &environment)
{
    constexpr int generousMs = 120000;
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(generousMs) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return {};
    return child.readAllStandardOutput().trimmed().split('\n').last().split(' ');
}

} // namespace bench
