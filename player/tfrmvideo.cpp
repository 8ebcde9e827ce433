#include "player/tfrmvideo.h"

#include "base/messageboxes.h"
#include "base/zafreldemopublic.h"
#include "player/controldata.h"
#include "player/playertexts.h"
#include "player/tshockwaveflash.h"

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

constexpr int placementRetries = 3;
// The window manager may move the window once more after the last event it sends while framing
// it: shortly after the last one, the placement is looked at again, a few times at most.
constexpr int settleCheckMs = 150;
constexpr int settleChecks = 5;

} // namespace

TfrmVideo::TfrmVideo(QWidget *owner, const player::EngineSetup &setup)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      m_outerSize(design.client)
{
    setObjectName(QStringLiteral("frmVideo"));
    setWindowTitle(player::strings::designCaption());
    move(design.position);
    setFixedSize(design.client);
    m_settleCheck.setSingleShot(true);
    m_settleCheck.setInterval(settleCheckMs);
    connect(&m_settleCheck, &QTimer::timeout, this, [this] {
        if (!isVisible() || m_settleChecks <= 0)
            return;
        // Each check may place the window once more.
        int retry = 1;
        --m_settleChecks;
        followFraming(retry);
    });

    ShockwaveFlash1 = new TShockwaveFlash(this, player::storedControlData(), setup);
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
    setWindowTitle(texts::format(texts::playerTitleFormat(), {caption}));
    // A screen reader names the movie's area after the lesson.
    ShockwaveFlash1->setAccessibleName(caption);
    m_outerSize = QSize(width, height);
    fitOuterSize(frameMargins().value_or(m_fittedFrame));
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
    if ((event->type() == QEvent::Move || event->type() == QEvent::WindowActivate) && isVisible()) {
        followFraming(m_placementRetries);
        if (m_settleChecks > 0)
            m_settleCheck.start();
    }
    return handled;
}

// The frame is known only once the window manager has put it around the shown window; it moves
// the client area when it does. A window manager still busy framing the window can also apply an
// earlier position after ours: then it is asked again, as often as `retries` allows, so as never
// to fight it.
void TfrmVideo::followFraming(int &retries)
{
    const std::optional<QMargins> frame = frameMargins();
    if (!frame)
        return;
    if (*frame != m_fittedFrame) {
        fitOuterSize(*frame);
        placeOnScreen();
    } else if (pos() != m_placedAt && retries > 0) {
        --retries;
        placeOnScreen();
    }
}

void TfrmVideo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    FormShow(this);
    m_placementRetries = placementRetries;
    m_settleChecks = settleChecks;
    placeOnScreen();
    m_settleCheck.start();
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

std::optional<QMargins> TfrmVideo::frameMargins() const
{
    const QWindow *window = windowHandle();
    if (!window)
        return QMargins();
    // While the window manager reparents the window, the frame can read as a 1 x 1 window around
    // the client: negative margins, which mean the frame is not known yet.
    const QMargins margins = window->frameMargins();
    if (margins.left() < 0 || margins.top() < 0 || margins.right() < 0 || margins.bottom() < 0)
        return std::nullopt;
    return margins;
}

void TfrmVideo::fitOuterSize(const QMargins &frame)
{
    m_fittedFrame = frame;
    const QSize client = m_outerSize.shrunkBy(m_fittedFrame);
    setFixedSize(client.expandedTo(QSize(0, 0)));
}

void TfrmVideo::placeOnScreen()
{
    const QScreen *target = parentWidget() ? parentWidget()->screen() : screen();
    const QRect desktop = target->availableGeometry();
    // Centred with integer division, which rounds toward zero, then kept off the left of and above
    // the desktop: a window larger than the desktop starts at its top-left edge.
    const int left = desktop.left() + (desktop.width() - m_outerSize.width()) / 2;
    const int top = desktop.top() + (desktop.height() - m_outerSize.height()) / 2;
    m_placedAt = QPoint(qMax(left, desktop.left()), qMax(top, desktop.top()));
    move(m_placedAt);
}
