#pragma once

#include "player/process/enginechannel.h"
#include "player/viewermenu.h"

#include <QWidget>

#include <array>
#include <memory>

namespace player {

class MotorProcess;
class SharedPicture;

// The control's client area when our engine plays in its own process: the pictures it draws into
// shared memory painted here, the area's size, the input and the viewer's menu sent to it, the cursor
// it asks for shown. Each picture shown is handed back, so that the process draws the next in the
// other buffer.
class MotorPicture final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MotorPicture)

public:
    MotorPicture(QWidget *parent, MotorProcess &process);
    ~MotorPicture() override;

    // The process's word about the picture: its buffers, a picture, the cursor.
    void take(const channel::Message &message);
    // The pictures shown so far.
    int framesShown() const { return m_framesShown; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void sendMouse(const char *event, const QPointF &at = {});
    bool sendKey(const char *event, const QKeyEvent &key);
    void sendViewer(const char *command, const QJsonValue &value = {});
    void adoptBuffers(const QJsonObject &arguments);
    void showFrame(const QJsonObject &arguments);

    MotorProcess &m_process;
    std::array<std::unique_ptr<SharedPicture>, 2> m_buffers;
    qreal m_ratio = 1.0;
    int m_generation = 0;
    int m_front = -1;
    int m_framesShown = 0;
    ViewerState m_state;
};

} // namespace player
