/*
 * Takes over a process its owner has given up and sees it to its end without blocking the caller.
 * Closing the input asks it to stop, a timer kills it if it doesn't, and its finishing deletes the
 * keeper object. That object is a child of the application object, so at exit its destructor does
 * the waiting instead.
 */
#include "player/process/endingprocess.h"

#include "base/helperprograms.h"

#include <QCoreApplication>
#include <QObject>
#include <QProcess>
#include <QTimer>

namespace player {

namespace {

// How long a process told to end may take before it is killed.
constexpr int endTimeoutMs = 5000;

class EndingProcess final : public QObject
{
    Q_DISABLE_COPY_MOVE(EndingProcess)

public:
    explicit EndingProcess(std::unique_ptr<QProcess> process)
        : QObject(QCoreApplication::instance()), m_process(std::move(process))
    {
        // A process that has already stopped will send no finished signal, so the deletion is
        // queued here.
        if (m_process->state() == QProcess::NotRunning) {
            deleteLater();
            return;
        }
        connect(m_process.get(), &QProcess::finished, this, &QObject::deleteLater);
        QTimer::singleShot(endTimeoutMs, this, [this] { m_process->kill(); });
        m_process->closeWriteChannel();
    }

    ~EndingProcess() override
    {
        if (m_process->state() != QProcess::NotRunning && !m_process->waitForFinished(endTimeoutMs))
            m_process->kill();
        m_process->waitForFinished(endTimeoutMs);
    }

private:
    std::unique_ptr<QProcess> m_process;
};

} // namespace

void endProcess(std::unique_ptr<QProcess> process)
{
    if (!process)
        return;
    // The old owner's connections must go before the keeper makes its own, which this call would
    // otherwise cut as well.
    process->disconnect();
    process->setParent(nullptr);
    new EndingProcess(std::move(process));
}

QString engineProgram(const QString &given, const QString &name)
{
    return given.isEmpty() ? helperprograms::path(name) : given;
}

} // namespace player
