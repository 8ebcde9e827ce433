/*
 * Shows the pictures that the engine process draws into two shared buffers and sends the user's
 * input back to it. take() handles the incoming messages: a new pair of buffers, a frame naming
 * the buffer to show, or a cursor shape. Each frame accepted is answered, which leaves the other
 * buffer free for drawing. Size, mouse, keys and menu choices leave as commands through the same
 * MotorProcess.
 */
#include "player/motor/motorpicture.h"

#include "player/motor/motorprocess.h"
#include "player/native/flashkeys.h"
#include "player/process/sharedpicture.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace player {

using namespace channel;

MotorPicture::MotorPicture(QWidget *parent, MotorProcess &process) : QWidget(parent), m_process(process)
{
    setObjectName(QStringLiteral("motorPicture"));
    // Promises Qt that paintEvent() covers every pixel it is asked for, as Qt no longer clears the
    // background. The black fills there keep that promise.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt reports moves only while a button is held, and the movie would not see
    // the pointer pass over it.
    setMouseTracking(true);
}

MotorPicture::~MotorPicture() = default;

void MotorPicture::take(const Message &message)
{
    if (message.command == QLatin1String(buffersCommand)) {
        adoptBuffers(message.arguments);
    } else if (message.command == QLatin1String(frameCommand)) {
        showFrame(message.arguments);
    } else if (message.command == QLatin1String(cursorCommand)) {
        const int shape = message.arguments.value(QStringLiteral("shape")).toInt();
        // The number is checked before the cast because it comes from another process. A missing
        // shape reads as 0, which is the arrow.
        if (shape >= Qt::ArrowCursor && shape <= Qt::LastCursor)
            setCursor(Qt::CursorShape(shape));
    }
}

void MotorPicture::adoptBuffers(const QJsonObject &arguments)
{
    const QSize pixels(arguments.value(QStringLiteral("width")).toInt(),
                       arguments.value(QStringLiteral("height")).toInt());
    // The descriptors travel on their own socket, apart from the message that announces them. They
    // are fetched before anything else is checked, so that they are not left there for the next
    // announcement.
    const QList<int> descriptors = receiveDescriptors(m_process.pictureSocket(), 2);
    if (descriptors.size() != 2)
        return;
    auto first = SharedPicture::adopt(descriptors[0], pixels);
    auto second = SharedPicture::adopt(descriptors[1], pixels);
    // Both buffers or neither: on failure the old pair stays in use with its ratio and generation.
    if (!first || !second)
        return;
    m_buffers = {std::move(first), std::move(second)};
    m_ratio = arguments.value(QStringLiteral("ratio")).toDouble(1.0);
    m_generation = arguments.value(QStringLiteral("generation")).toInt();
    // No frame has been drawn in the new pair yet, so paintEvent() paints black until showFrame()
    // picks a buffer.
    m_front = -1;
}

void MotorPicture::showFrame(const QJsonObject &arguments)
{
    const int buffer = arguments.value(QStringLiteral("buffer")).toInt();
    // A frame can still name a buffer of the pair before. With generation 4 adopted, a frame of
    // generation 3 is dropped without an answer. The buffers are set together, so testing the
    // first is enough to know that there is a pair.
    if (arguments.value(QStringLiteral("generation")).toInt() != m_generation || buffer < 0 || buffer > 1 ||
        !m_buffers[0])
        return;
    m_front = buffer;
    // Kept for the context menu, which is given the play state and quality of the latest frame.
    m_state = {arguments.value(QStringLiteral("plays")).toBool(),
               playback::Quality(arguments.value(QStringLiteral("quality")).toInt())};
    ++m_framesShown;
    // From now on only this buffer is read: the other is the process's to draw in.
    m_process.send(QLatin1String(shownCommand), {{QStringLiteral("buffer"), buffer}});
    update();
}

void MotorPicture::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    if (m_front < 0) {
        painter.fillRect(event->rect(), Qt::black);
        return;
    }
    // A front buffer of 0 or more means that showFrame() found a pair, so the pointer is not null
    // here.
    const QImage picture = m_buffers[size_t(m_front)]->image(m_ratio);
    // Drawn for the size before the last resize: until the next picture, the rest stays black.
    if (picture.deviceIndependentSize().toSize() != size())
        painter.fillRect(event->rect(), Qt::black);
    // Only the exposed parts are drawn. The target is in widget coordinates and the source in the
    // buffer's pixels: at ratio 1.5, a rectangle at (10, 20) of 100 by 40 reads from (15, 30), 150
    // by 60.
    for (const QRect &rect : event->region())
        painter.drawImage(rect.topLeft(), picture,
                          QRectF(QPointF(rect.topLeft()) * m_ratio, QSizeF(rect.size()) * m_ratio));
}

void MotorPicture::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // An empty widget has nothing to draw, so the process keeps the last usable size.
    if (size().isEmpty())
        return;
    // Width and height are in widget units; the ratio goes along so that the process can work out
    // the pixels, 200 wide at 1.5 being 300.
    m_process.send(QLatin1String(areaCommand), {{QStringLiteral("width"), width()},
                                                {QStringLiteral("height"), height()},
                                                {QStringLiteral("ratio"), devicePixelRatioF()}});
}

void MotorPicture::sendMouse(const char *event, const QPointF &at)
{
    m_process.send(QLatin1String(mouseCommand), {{QStringLiteral("event"), QLatin1String(event)},
                                                 {QStringLiteral("x"), at.x()},
                                                 {QStringLiteral("y"), at.y()}});
}

void MotorPicture::mouseMoveEvent(QMouseEvent *event) { sendMouse("move", event->position()); }

void MotorPicture::mousePressEvent(QMouseEvent *event)
{
    // Only the left button reaches the movie. QWidget's own handler ignores the event, which lets
    // it go on to the parent.
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    sendMouse("press", event->position());
}

void MotorPicture::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    sendMouse("release", event->position());
}

void MotorPicture::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    sendMouse("leave");
}

// Only a key that means something to the movie goes to it; the others stay the window's, as in
// our engine's own view.
bool MotorPicture::sendKey(const char *event, const QKeyEvent &key)
{
    // flashKey() only decides here; the key code and text are then sent as Qt gave them. False
    // tells the caller that the key was not used.
    if (!flashKey(key.key(), key.text()).reachesMovie())
        return false;
    m_process.send(QLatin1String(keyCommand), {{QStringLiteral("event"), QLatin1String(event)},
                                               {QStringLiteral("key"), key.key()},
                                               {QStringLiteral("text"), key.text()}});
    return true;
}

void MotorPicture::keyPressEvent(QKeyEvent *event)
{
    // The base class ignores the key, so it travels on to the parent widgets and the window's own
    // keys keep working.
    if (!sendKey("press", *event))
        QWidget::keyPressEvent(event);
}

void MotorPicture::keyReleaseEvent(QKeyEvent *event)
{
    if (!sendKey("release", *event))
        QWidget::keyReleaseEvent(event);
}

void MotorPicture::sendViewer(const char *command, const QJsonValue &value)
{
    m_process.send(QLatin1String(viewerCommand),
                   {{QStringLiteral("command"), QLatin1String(command)}, {QStringLiteral("value"), value}});
}

void MotorPicture::contextMenuEvent(QContextMenuEvent *event)
{
    // A choice only asks the process to change. m_state stays as it is until the next frame
    // reports the new play state or quality, which travels as the same number both ways.
    showViewerMenu(this, event->globalPos(), m_state,
                   {
                       .setPlays = [this](bool plays) { sendViewer("plays", plays); },
                       .rewind = [this] { sendViewer("rewind"); },
                       .forward = [this] { sendViewer("forward"); },
                       .back = [this] { sendViewer("back"); },
                       .setQuality = [this](playback::Quality quality) { sendViewer("quality", int(quality)); },
                   });
}

} // namespace player
