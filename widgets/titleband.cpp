/*
 * Paints a caption through captionpainter and hands the rectangle that paintText returns to
 * paintRule, so the text has to be painted first.
 */
#include "widgets/titleband.h"

#include "widgets/captionpainter.h"

#include <QPainter>

namespace {
constexpr int textTop = 2;
constexpr int ruleInset = 2;
} // namespace

TitleBand::TitleBand(const QString &caption, QWidget *parent) : QWidget(parent), m_caption(caption) {}

void TitleBand::setRule(bool rule)
{
    m_rule = rule;
    update();
}

void TitleBand::setColours(const colours::CaptionColours &colours)
{
    m_colours = colours;
    update();
}

void TitleBand::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    const QRect line =
        captionpainter::paintText(painter, rect().adjusted(0, textTop, 0, 0),
                                  Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, m_caption, m_colours);
    // In a band 200 pixels wide the rule is given the ends 2 and 197.
    if (m_rule)
        captionpainter::paintRule(painter, line, ruleInset, width() - 1 - ruleInset, m_colours);
}
