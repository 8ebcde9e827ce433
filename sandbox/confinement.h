#pragma once

#include <QString>
#include <QStringList>

namespace sandbox {

struct Confinement
{
    // Sockets other than local ones fail with EACCES on every thread (seccomp).
    bool socketsLocalOnly = false;
    // The Landlock version of the kernel; 0 when it offers none.
    int landlockAbi = 0;
    // Files outside the movie's folder and what the process needs to run are out of reach.
    bool filesConfined = false;
    // Landlock refuses TCP connections and listeners as well (version 4 and later).
    bool tcpRefused = false;
    // What could not be applied, and why.
    QStringList shortfalls;

    // One line for the log: what holds and what does not.
    QString summary() const;
};

// Confines the calling process to playing the movies of one folder: no network but local sockets,
// and no file outside `movieFolder` but what a Qt program with fonts and PulseAudio sound reads to
// run. Nothing can be undone, by the process or its children.
//
// Call it in main() before the application object exists and before any thread is started: the
// Landlock part holds for the calling thread and what it starts afterwards only, so with a second
// thread already running it is not applied (the shortfalls say so) and the files stay open to
// every thread alike. The socket part holds for every thread either way.
//
// A mechanism the kernel lacks is named in the shortfalls; the rest is still applied.
Confinement confineToFolder(const QString &movieFolder);

} // namespace sandbox
