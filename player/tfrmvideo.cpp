#include "tfrmvideo.h"

#include "controldata.h"
#include "messageboxes.h"
#include "playertexts.h"
#include "tshockwaveflash.h"
#include "zafreldemopublic.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// The window as designed, before Reproducir gives it its size and the showing centres it.
struct DesignGeometry
{
    QSize client{768, 576};
    QPoint position{36, 76};
};
constexpr DesignGeometry design;

} // namespace

TfrmVideo::TfrmVideo(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      m_outerSize(design.client)
{
    setObjectName(QStringLiteral("frmVideo"));
    setWindowTitle(player::texts::designCaption());
    move(design.position);
    setFixedSize(design.client);

    ShockwaveFlash1 = new TShockwaveFlash(this, player::storedControlData());
    ShockwaveFlash1->setObjectName(QStringLiteral("ShockwaveFlash1"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ShockwaveFlash1);
}

TfrmVideo::~TfrmVideo()
{
    // A destructor cannot pass an error on: it is shown the way the default handler shows it,
    // and the destruction goes on.
    try {
        FormDestroy(this);
    } catch (const std::exception &error) {
        shell::showErrorBox(QString::fromUtf8(error.what()));
    }
}

void TfrmVideo::Reproducir(const QString &caption, const QString &moviePath, int width, int height)
{
    setWindowTitle(::texts::format(::texts::playerTitleFormat(), {caption}));
    m_outerSize = QSize(width, height);
    fitOuterSize();
    QCoreApplication::processEvents();
    ShockwaveFlash1->setPlaying(false);
    ShockwaveFlash1->setMovie(moviePath);
    exec();
}

void TfrmVideo::FormShow(QObject *) { ShockwaveFlash1->setPlaying(true); }

void TfrmVideo::FormDestroy(QObject *) { ShockwaveFlash1->setPlaying(false); }

bool TfrmVideo::event(QEvent *event)
{
    const bool handled = QDialog::event(event);
    // The frame is known only once the window manager has put it around the shown window; it
    // moves the client area when it does.
    if ((event->type() == QEvent::Move || event->type() == QEvent::WindowActivate) && isVisible() &&
        frameMargins() != m_fittedFrame) {
        fitOuterSize();
        placeOnScreen();
    }
    return handled;
}

void TfrmVideo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    FormShow(this);
    placeOnScreen();
}

void TfrmVideo::keyPressEvent(QKeyEvent *event)
{
    // The window has no buttons: Escape and Enter close nothing.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Enter:
    case Qt::Key_Return:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

QMargins TfrmVideo::frameMargins() const
{
    const QWindow *window = windowHandle();
    return window ? window->frameMargins() : QMargins();
}

void TfrmVideo::fitOuterSize()
{
    m_fittedFrame = frameMargins();
    const QSize client = m_outerSize.shrunkBy(m_fittedFrame);
    setFixedSize(client.expandedTo(QSize(0, 0)));
}

void TfrmVideo::placeOnScreen()
{
    const QScreen *target = parentWidget() ? parentWidget()->screen() : screen();
    const QRect desktop = target->availableGeometry();
    // Integer division rounds toward zero, as the centring is specified; then the clamp to the
    // desktop's left and top edges.
    const int left = desktop.left() + (desktop.width() - m_outerSize.width()) / 2;
    const int top = desktop.top() + (desktop.height() - m_outerSize.height()) / 2;
    move(qMax(left, desktop.left()), qMax(top, desktop.top()));
}
