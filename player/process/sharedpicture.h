#pragma once

#include <QImage>
#include <QList>
#include <QSize>

#include <memory>

namespace player {

// A picture in memory that two processes share: an anonymous memory file, mapped here. Our engine
// process paints into it, the launcher paints it on the screen.
class SharedPicture final
{
    Q_DISABLE_COPY_MOVE(SharedPicture)

public:
    // A new picture of that many pixels; null when the system gives no memory for it.
    static std::unique_ptr<SharedPicture> create(const QSize &pixels);
    // The picture whose memory file another process handed over (taken, closed with the picture);
    // null when it is not one of that size.
    static std::unique_ptr<SharedPicture> adopt(int descriptor, const QSize &pixels);
    ~SharedPicture();

    int descriptor() const { return m_descriptor; }
    // The picture's pixels, shown at `ratio` pixels a point; valid while the picture lives.
    QImage image(qreal ratio) const;

private:
    SharedPicture(int descriptor, const QSize &pixels, void *memory);
    static qsizetype bytesFor(const QSize &pixels);

    int m_descriptor;
    QSize m_pixels;
    void *m_memory;
};

// Memory files handed over a Unix socket; false (or nothing) when the socket refuses.
bool sendDescriptors(int socket, const QList<int> &descriptors);
// Never waits: the descriptors were sent before the message that announced them.
QList<int> receiveDescriptors(int socket, int count);

} // namespace player
