/*
 * Splits a load into two steps around a queue. load() resolves the address and queues an entry,
 * and deliver() later reads each file and calls back. A refused load, other than a network one, is
 * queued too, with an empty path that read() turns into a failure, so its callback still runs.
 */
#include "playback/folderloader.h"

#include "swf/folderaddress.h"
#include "swf/folderfile.h"

namespace playback {

bool FolderLoader::isNetworkAddress(const QString &address)
{
    return swf::resolveFolderAddress(address).kind == swf::FolderAddress::Kind::Network;
}

bool FolderLoader::isHostCommand(QStringView address)
{
    return address.startsWith(QLatin1String("fscommand:"), Qt::CaseInsensitive);
}

bool FolderLoader::load(const QString &address, Done done, qint64 largest)
{
    const swf::FolderAddress resolved = swf::resolveFolderAddress(address);
    if (resolved.kind == swf::FolderAddress::Kind::Network)
        return false;
    const bool readable =
        resolved.kind == swf::FolderAddress::Kind::Inside && m_pending.size() < std::size_t(maxPendingLoads);
    m_pending.push_back({readable ? resolved.path : QString(), std::move(done), largest});
    return true;
}

void FolderLoader::deliver()
{
    // The queue is emptied before the first callback runs, so a load() made inside one goes into
    // the fresh m_pending and cannot disturb this loop.
    for (const Pending &pending : std::exchange(m_pending, {}))
        pending.done(read(pending.path, pending.largest));
}

FolderLoader::Loaded FolderLoader::read(const QString &path, qint64 largest) const
{
    if (path.isEmpty() || m_folder.isEmpty())
        return {};
    const swf::FolderFile opened = swf::openFolderFile(m_folder, path);
    if (!opened.file || opened.file->size() > largest)
        return {};
    // Read for its size: a read of the largest would allocate all of it first.
    return {true, opened.file->read(opened.file->size())};
}

} // namespace playback
