#pragma once

#include <QPixmap>
#include <QWidget>

// The small picture in front of a link. It shows the hand cursor like the link beside it but
// does nothing when clicked.
class IconLabel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IconLabel)

public:
    explicit IconLabel(const QPixmap &picture, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_picture;
};
