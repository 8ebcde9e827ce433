#include "widgets/iconlabel.h"

#include <QPainter>

namespace {
// A blank's width to the left of the picture and the line's leading above it.
constexpr QPoint pictureOffset{4, 3};
constexpr QSize labelSize{24, 22};
} // namespace

IconLabel::IconLabel(const QPixmap &picture, QWidget *parent) : QWidget(parent), m_picture(picture)
{
    setCursor(Qt::PointingHandCursor);
    resize(labelSize);
}

QSize IconLabel::sizeHint() const { return labelSize; }

void IconLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(pictureOffset, m_picture);
}
