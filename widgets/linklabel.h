#pragma once

#include <QLabel>

// A link: a transparent label with the hand cursor that emits clicked() when the left button is
// released inside it, or when Enter or Space is pressed while it has the keyboard focus, which it
// takes from Tab alone. It may carry a hint, shown as a tooltip half a second after the mouse
// comes to rest on it and hidden two and a half seconds later; CR LF pairs break its lines.
class LinkLabel final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LinkLabel)

public:
    explicit LinkLabel(const QString &text, QWidget *parent = nullptr);

    void setHint(const QString &hint);
    QString hint() const { return m_hint; }

signals:
    void clicked();
    // The mouse came onto the link, or went off it.
    void entered();
    void left();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void paintScaledText(QPainter &painter) const;

    QString m_hint;
};
