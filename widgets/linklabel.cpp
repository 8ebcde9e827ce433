#include "linklabel.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QToolTip>

namespace {

constexpr int hintDelayMs = 500;
constexpr int hintShownMs = 2500;

// The application asks the widget's own style how long the mouse must rest before a hint.
class HintTiming final : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        return hint == SH_ToolTip_WakeUpDelay ? hintDelayMs
                                              : QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

LinkLabel::LinkLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setCursor(Qt::PointingHandCursor);
    setTextFormat(Qt::PlainText);
}

void LinkLabel::setHint(const QString &hint)
{
    if (m_hint.isEmpty() && !hint.isEmpty()) {
        auto *timing = new HintTiming;
        timing->setParent(this);
        setStyle(timing);
    }
    m_hint = hint;
}

bool LinkLabel::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && !m_hint.isEmpty()) {
        const auto *help = static_cast<QHelpEvent *>(event);
        QString text = m_hint;
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        QToolTip::showText(help->globalPos(), text, this, rect(), hintShownMs);
        return true;
    }
    return QLabel::event(event);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}
