#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>

class QWidget;

namespace player {

// The keyboard for a window of another process embedded in one of ours (X11). This process's toolkit
// cannot give that window the input focus, and takes the focus moving into it for its own window
// losing the focus. So: while the container holds the focus in the active window, the embedded
// window gets the input focus; the focus moving into it leaves our window active.
class EmbeddedFocus final : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EmbeddedFocus)

public:
    EmbeddedFocus(QWidget *container, quintptr embeddedWindow);
    ~EmbeddedFocus() override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void giveFocus();

    QPointer<QWidget> m_container;
    quintptr m_embedded = 0;
};

} // namespace player
