/*
 * Keeps up to m_parallel chains running as child processes, driven by QProcess signals inside a
 * local event loop. A finished command starts the next one of its chain, and a chain that ends
 * gives its slot to a waiting one. After the first failure no new chain starts, but those already
 * running go on through their remaining commands.
 */
#include "tools/sample-content/commandqueue.h"

#include <QFileInfo>
#include <QProcess>

CommandQueue::CommandQueue(QList<Chain> chains, int parallel) : m_chains(std::move(chains)), m_parallel(parallel) {}

QString CommandQueue::run()
{
    startChains();
    // With no chain running nothing is left to call quit(), and a quit() made before exec() has no
    // effect, so the loop would never return.
    if (m_running > 0)
        m_loop.exec();
    return m_error;
}

void CommandQueue::startChains()
{
    while (m_error.isEmpty() && m_running < m_parallel && m_next < m_chains.size()) {
        // Counted before the start, because a failed start may reach chainEnded() before
        // startCommand() returns.
        ++m_running;
        startCommand(m_next++, 0);
    }
}

void CommandQueue::startCommand(qsizetype chain, qsizetype command)
{
    const Command &c = m_chains[chain].commands[command];
    auto *process = new QProcess(this);
    process->setStandardOutputFile(QProcess::nullDevice());

    auto fail = [this, chain, process, program = QFileInfo(c.program).fileName()](const QString &why) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("%1 no pudo escribir «%2»: %3").arg(program, m_chains[chain].what, why);
        process->deleteLater();
        chainEnded();
    };
    // A program that fails to start emits no finished(). A crash emits both signals, so it is left
    // to the other handler; otherwise m_running would drop twice.
    connect(process, &QProcess::errorOccurred, this, [process, fail](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            fail(process->errorString());
    });
    connect(process, &QProcess::finished, this,
            [this, chain, command, process, fail](int code, QProcess::ExitStatus status) {
                if (status != QProcess::NormalExit || code != 0) {
                    const QString output = QString::fromLocal8Bit(process->readAllStandardError()).trimmed();
                    return fail(output.isEmpty() ? QStringLiteral("terminó con el código %1").arg(code) : output);
                }
                process->deleteLater();
                if (command + 1 < m_chains[chain].commands.size())
                    startCommand(chain, command + 1);
                else
                    chainEnded();
            });
    process->start(c.program, c.arguments);
}

void CommandQueue::chainEnded()
{
    --m_running;
    startChains();
    if (m_running == 0)
        m_loop.quit();
}
