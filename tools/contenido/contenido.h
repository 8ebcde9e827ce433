#pragma once

#include "menu/catalogue.h"
#include "playback/enginefailure.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QTextStream;

// zafrel-contenido: tells whoever assembles a course folder which of the catalogue's files are in it,
// by the launcher's own file-exists rule.
namespace contenido {

enum ExitCode { NothingMissing = 0, SomethingMissing = 1, BadUsage = 2 };

struct Options
{
    bool help = false;
    bool tsv = false;
    std::optional<QString> folder; // none: the folder of the executable
};

struct ParsedArguments
{
    Options options;
    QString error; // the reason in Spanish when the command line is not valid
};

// The arguments after the program name, as the system gives them: a folder whose name does not read
// back to the same bytes cannot be looked in by that name, and is refused.
ParsedArguments parseArguments(const QList<QByteArray> &arguments);

enum class State { Present, Missing, NoFile };

// Who plays a present movie: our own engine when it plays all of it, Ruffle otherwise.
enum class Engine { Native, Ruffle, None };

struct Entry
{
    const catalogue::Link *link;
    State state;                                    // NoFile for the home page
    bool folderInstead;                             // a folder carries the file's name: missing for the launcher too
    Engine engine;                                  // None unless a present video
    std::optional<playback::EngineFailure> failure; // why Ruffle plays it
};

// Every link of the catalogue in screen order with its state in the folder.
QList<Entry> survey(const QString &folder);

void writeTsv(QTextStream &out, const QList<Entry> &entries);
void writeSummary(QTextStream &out, const QString &folder, const QList<Entry> &entries);

// The whole command: parses, checks the folder (an empty default folder is one whose name is not
// text, refused unless the command line names a folder), writes the listing or the help to out and any
// error to err, and returns the exit code.
int run(const QList<QByteArray> &arguments, const QString &defaultFolder, QTextStream &out, QTextStream &err);

} // namespace contenido
