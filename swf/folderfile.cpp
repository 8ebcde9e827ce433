#include "swf/folderfile.h"

#include <QByteArray>

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace swf {

namespace {

// Closes the descriptor it holds unless it is handed on.
class Descriptor final
{
public:
    explicit Descriptor(int descriptor) : m_descriptor(descriptor) {}
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }

    int get() const { return m_descriptor; }
    int release() { return std::exchange(m_descriptor, -1); }

private:
    int m_descriptor;
};

QByteArray descriptorLink(int descriptor) { return "/proc/self/fd/" + QByteArray::number(descriptor); }

// The path the kernel holds for an open descriptor: where it lies with every link followed.
QByteArray realPath(int descriptor)
{
    QByteArray target(PATH_MAX, Qt::Uninitialized);
    const ssize_t length = ::readlink(descriptorLink(descriptor).constData(), target.data(), target.size());
    if (length <= 0 || length >= target.size())
        return {};
    target.truncate(length);
    return target;
}

FolderFile refused(const char *why) { return {nullptr, QString::fromUtf8(why)}; }

} // namespace

FolderFile openFolderFile(const QString &folder, const QString &path)
{
    // The folder and then the file are held as paths only (O_PATH): nothing is opened for reading,
    // so a pipe is never waited on and a device never started, until the file is known to be a
    // regular file inside the folder. The kernel follows the links in one go; the real path of what
    // it found is then compared with the folder's, both taken from the descriptors.
    const Descriptor folderPath(::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folderPath.get() < 0)
        return refused("its folder cannot be opened");
    const Descriptor filePath(::openat(folderPath.get(), QFile::encodeName(path).constData(), O_PATH | O_CLOEXEC));
    if (filePath.get() < 0)
        return refused("no such file");
    const QByteArray root = realPath(folderPath.get());
    const QByteArray real = realPath(filePath.get());
    if (root.isEmpty() || !real.startsWith(root.endsWith('/') ? root : root + '/'))
        return refused("outside its folder");
    struct stat status = {};
    if (::fstat(filePath.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return refused("not a regular file");
    // Opened again through its descriptor, not its name: the very file that was checked.
    Descriptor reading(
        ::open(descriptorLink(filePath.get()).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (reading.get() < 0 || ::fcntl(reading.get(), F_SETFL, 0) != 0)
        return refused("not readable");
    auto file = std::make_unique<QFile>();
    if (!file->open(reading.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return refused("not readable");
    reading.release();
    return {std::move(file), {}};
}

} // namespace swf
