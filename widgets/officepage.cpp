/*
 * Paints a page background from stored colours and a stored border span; the setters only record
 * state and schedule the repaint that reads it.
 */
#include "widgets/officepage.h"

#include <QLinearGradient>
#include <QPainter>

OfficePage::OfficePage(const QString &caption, QWidget *parent) : QWidget(parent), m_caption(caption)
{
    // Qt no longer erases the background first, so paintEvent has to cover the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void OfficePage::setColours(const colours::PagerColours &colours)
{
    m_colours = colours;
    update();
}

void OfficePage::setJoinedSpan(int top, int height)
{
    m_joinTop = top;
    m_joinHeight = height;
    update();
}

void OfficePage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int middle = width() / 2;
    QLinearGradient leftHalf(0, 0, middle, 0);
    leftHalf.setColorAt(0, QColor(m_colours.pageLeftHalf.from));
    leftHalf.setColorAt(1, QColor(m_colours.pageLeftHalf.to));
    painter.fillRect(0, 0, middle, height(), leftHalf);
    // Taking the remainder covers odd widths: 101 pixels split into 50 and 51.
    painter.fillRect(middle, 0, width() - middle, height(), QColor(m_colours.pageLeftHalf.to));

    painter.setPen(QColor(m_colours.pageBorder));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    // This comes after the frame because it paints over part of its left column.
    if (m_joinHeight > 0)
        painter.fillRect(0, m_joinTop, 1, m_joinHeight, QColor(m_colours.pageLeftHalf.from));
}
