#pragma once

#include <QByteArray>
#include <QString>

#include <span>

// The addresses a movie may load from, with what each engine must make of them, and the folder
// they are tried against: a course folder with a sub-folder, links in and out, a FIFO and a
// damaged movie, beside a secret that no load may reach.
namespace loadaddresses {

enum class Outcome : quint8 {
    Read,    // the file's bytes
    Refused, // nothing read
    Network, // not ours: another engine loads it
};

struct Row
{
    const char *name;
    const char *address;
    Outcome outcome;
};

std::span<const Row> rows();

// What a file the rows read holds, by its address.
QByteArray contentOf(const QString &address);

// Lays the course folder out under `root`; returns its path, or an empty one when it could not.
QString makeCourseFolder(const QString &root);

} // namespace loadaddresses
