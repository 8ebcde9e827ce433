/*
 * Paints the separator from the widget's own palette, two one-pixel rows deep and as wide as the
 * widget.
 */
#include "widgets/etchedline.h"

#include <QPainter>

EtchedLine::EtchedLine(QWidget *parent) : QWidget(parent) {}

void EtchedLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(0, 0, width(), 1, palette().color(QPalette::Dark));
    painter.fillRect(0, 1, width(), 1, palette().color(QPalette::Light));
}
