#pragma once

#include "playback/loadbudget.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace playback {

// Whether the native engine plays all of a movie, and if not, what it lacks.
struct Classification
{
    std::vector<quint16> unsupportedTags; // distinct raw codes, in the order first met
    QStringList unsupportedFills;         // fill and line style kinds by name
    QStringList unsupportedActions;       // action names
    QStringList unsupportedBuiltins;      // Flash built-ins the scripts name that the engine lacks
    QSet<QString> scriptNames;            // every string the scripts pool, push or pass to GetURL
    QStringList problems;                 // damaged records, filters, blend modes, ActionScript 3
    qsizetype bytecodeSize = 0;           // all action bytes of the movie
    LoadBudget budget;

    bool playsNatively() const;
    // One line per reason, for messages and logs.
    QStringList reasons() const;
};

} // namespace playback
