#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

namespace playback {

// Reads the files a movie loads from its own folder. Like Flash's loads, each one finishes after
// the script that asked for it, between frames; the file is read then, by the rule both engines
// read a course's files by (swf/folderfile.h).
class FolderLoader final
{
public:
    struct Loaded
    {
        bool ok = false; // false: refused, missing, unreadable or too large
        QByteArray bytes;
    };
    using Done = std::function<void(const Loaded &loaded)>;

    // More than any text a course loads; a larger file fails as a missing one does.
    static constexpr qint64 largestTextBytes = qint64(16) << 20;
    // A lesson a shell loads may hold its whole recording.
    static constexpr qint64 largestMovieBytes = qint64(512) << 20;

    // Loads asked for in one frame past this many fail: a script in a loop cannot have the disk
    // read without end.
    static constexpr int maxPendingLoads = 256;

    // An empty folder fails every load.
    explicit FolderLoader(QString folder) : m_folder(std::move(folder)) {}

    // Queues the read of `address` (swf/folderaddress.h); `done` is called from deliver(). False,
    // and nothing queued, for a network address: only another engine loads those.
    bool load(const QString &address, Done done, qint64 largest = largestTextBytes);
    // Once a frame, after its actions: finishes the loads asked for until now. Those that the
    // callbacks ask for wait for the next frame.
    void deliver();

    static bool isNetworkAddress(const QString &address);
    // "FSCommand:quit": a command to the program playing the movie, whatever load asks for it.
    static bool isHostCommand(QStringView address);

    // Reads at once a path inside the folder, as a resolved address gives it.
    Loaded read(const QString &path, qint64 largest = largestTextBytes) const;

private:
    struct Pending
    {
        QString path; // inside the folder; empty when refused
        Done done;
        qint64 largest = largestTextBytes;
    };

    QString m_folder;
    std::vector<Pending> m_pending;
};

} // namespace playback
