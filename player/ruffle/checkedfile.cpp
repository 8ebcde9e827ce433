#include "player/ruffle/checkedfile.h"

#include <QByteArray>

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace player {

namespace {

// The path the kernel holds for an open file.
QByteArray openFilePath(int descriptor)
{
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(descriptor);
    QByteArray target(PATH_MAX, Qt::Uninitialized);
    const ssize_t length = ::readlink(link.constData(), target.data(), target.size());
    if (length <= 0 || length >= target.size())
        return {};
    target.truncate(length);
    return target;
}

bool isTheCheckedFile(int descriptor, const QByteArray &path)
{
    struct stat status = {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    return openFilePath(descriptor) == path;
}

} // namespace

std::unique_ptr<QFile> openCheckedFile(const QString &canonicalPath)
{
    const QByteArray path = QFile::encodeName(canonicalPath);
    // No link followed at the last step, and no wait on a pipe that nobody writes to.
    const int descriptor = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
        return {};
    if (!isTheCheckedFile(descriptor, path) || ::fcntl(descriptor, F_SETFL, 0) != 0) {
        ::close(descriptor);
        return {};
    }
    auto file = std::make_unique<QFile>();
    if (!file->open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return {};
    }
    return file;
}

} // namespace player
