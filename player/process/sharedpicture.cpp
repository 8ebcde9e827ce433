/*
 * Creates pictures in anonymous memory files, maps them, and passes their descriptors between
 * processes over a Unix socket. One process creates a picture and sends its descriptor; the other
 * receives it and adopts it with the same size, after which both map the same pages. A picture
 * owns its descriptor and its mapping and releases both when destroyed.
 */
#include "player/process/sharedpicture.h"

#include <cstring>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace player {

namespace {

// The most pixels a picture may have: a window of 8192 x 8192, whatever a process asks for.
constexpr qint64 mostPixels = qint64(8192) * 8192;
constexpr int mostDescriptors = 4;

} // namespace

// Four bytes a pixel, with no padding between rows: 800 x 600 takes 1,920,000 bytes. The width is
// widened first so that the product is not computed in int.
qsizetype SharedPicture::bytesFor(const QSize &pixels) { return qsizetype(pixels.width()) * pixels.height() * 4; }

std::unique_ptr<SharedPicture> SharedPicture::create(const QSize &pixels)
{
    if (pixels.isEmpty() || qint64(pixels.width()) * pixels.height() > mostPixels)
        return {};
    const int descriptor = ::memfd_create("zafrel-picture", MFD_CLOEXEC);
    if (descriptor < 0)
        return {};
    // A new memory file has no length; it must be given its full size before adopt measures and
    // maps it.
    if (::ftruncate(descriptor, off_t(bytesFor(pixels))) != 0) {
        ::close(descriptor);
        return {};
    }
    // From here adopt owns the descriptor and closes it on failure, so nothing is left to close
    // here.
    return adopt(descriptor, pixels);
}

std::unique_ptr<SharedPicture> SharedPicture::adopt(int descriptor, const QSize &pixels)
{
    struct stat file = {};
    // The order matters: the size is bounded before bytesFor multiplies it. The file must be at
    // least that long, because touching a mapped page beyond a file's end raises SIGBUS.
    const bool fits = !pixels.isEmpty() && qint64(pixels.width()) * pixels.height() <= mostPixels &&
                      ::fstat(descriptor, &file) == 0 && S_ISREG(file.st_mode) && file.st_size >= bytesFor(pixels);
    void *memory = fits ? ::mmap(nullptr, size_t(bytesFor(pixels)), PROT_READ | PROT_WRITE, MAP_SHARED, descriptor, 0)
                        : MAP_FAILED;
    if (memory == MAP_FAILED) {
        ::close(descriptor);
        return {};
    }
    return std::unique_ptr<SharedPicture>(new SharedPicture(descriptor, pixels, memory));
}

SharedPicture::SharedPicture(int descriptor, const QSize &pixels, void *memory)
    : m_descriptor(descriptor), m_pixels(pixels), m_memory(memory)
{
}

SharedPicture::~SharedPicture()
{
    ::munmap(m_memory, size_t(bytesFor(m_pixels)));
    ::close(m_descriptor);
}

QImage SharedPicture::image(qreal ratio) const
{
    // The image wraps the shared memory without copying it, so painting on it writes straight into
    // the picture. The row length is stated because it must match the layout bytesFor assumes.
    QImage picture(static_cast<uchar *>(m_memory), m_pixels.width(), m_pixels.height(), m_pixels.width() * 4,
                   QImage::Format_RGB32);
    picture.setDevicePixelRatio(ratio);
    return picture;
}

bool sendDescriptors(int socket, const QList<int> &descriptors)
{
    if (descriptors.isEmpty() || descriptors.size() > mostDescriptors)
        return false;
    // Descriptors travel as ancillary data, which a stream socket carries only along with at least
    // one ordinary byte. The byte's value means nothing.
    char byte = 0;
    iovec data = {&byte, 1};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * mostDescriptors)] = {};
    msghdr message = {};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = CMSG_SPACE(sizeof(int) * descriptors.size());
    cmsghdr *header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    // The header's length leaves out the trailing padding that the buffer's length includes. On
    // 64-bit Linux, one descriptor gives 20 here and 24 there.
    header->cmsg_len = CMSG_LEN(sizeof(int) * descriptors.size());
    std::memcpy(CMSG_DATA(header), descriptors.constData(), sizeof(int) * descriptors.size());
    // Without MSG_NOSIGNAL, a closed peer on a stream socket would end this process with SIGPIPE
    // instead of returning an error. The sender's own descriptors stay open.
    return ::sendmsg(socket, &message, MSG_NOSIGNAL) == 1;
}

QList<int> receiveDescriptors(int socket, int count)
{
    if (count <= 0 || count > mostDescriptors)
        return {};
    char byte = 0;
    iovec data = {&byte, 1};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * mostDescriptors)] = {};
    msghdr message = {};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    if (::recvmsg(socket, &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC) != 1)
        return {};
    QList<int> received;
    for (cmsghdr *header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS)
            continue;
        // The descriptors' number follows from the length: on 64-bit Linux, 28 less a 16-byte
        // header leaves 12 bytes, so three.
        const int found = int((header->cmsg_len - CMSG_LEN(0)) / sizeof(int));
        for (int i = 0; i < found; ++i) {
            int descriptor = -1;
            std::memcpy(&descriptor, CMSG_DATA(header) + i * sizeof(int), sizeof(int));
            received.append(descriptor);
        }
    }
    // Received descriptors already belong to this process, so when the number is wrong each must
    // be closed or it would leak.
    if (received.size() != count) {
        for (const int descriptor : received)
            ::close(descriptor);
        return {};
    }
    return received;
}

} // namespace player
