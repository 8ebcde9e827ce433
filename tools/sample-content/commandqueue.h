#pragma once

#include <QEventLoop>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

struct Command
{
    QString program;
    QStringList arguments;
};

// A piece of work done by programs run one after the other, e.g. speech, then the movie.
struct Chain
{
    QString what; // names the piece in an error message
    QList<Command> commands;
};

// Runs chains of outside programs, several chains at a time, each chain's commands in order.
class CommandQueue final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CommandQueue)

public:
    CommandQueue(QList<Chain> chains, int parallel);

    // Returns when every chain has run, or when the running ones have ended after a failure; the
    // result is the first failure in Spanish, or empty when all succeeded.
    QString run();

private:
    void startChains();
    void startCommand(qsizetype chain, qsizetype command);
    void chainEnded();

    QList<Chain> m_chains;
    int m_parallel;
    qsizetype m_next = 0;
    int m_running = 0;
    QString m_error;
    QEventLoop m_loop;
};
