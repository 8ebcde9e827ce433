#include "widgets/gradientpanel.h"

#include <QPainter>

namespace {
constexpr int bands = 32;
}

GradientPanel::GradientPanel(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void GradientPanel::setGradient(colours::Gradient gradient)
{
    m_gradient = gradient;
    update();
}

void GradientPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Rounding the band edges up gives the first band the top row even on a panel lower than
    // the number of bands.
    for (int i = 0; i < bands; ++i) {
        const int top = (i * height() + bands - 1) / bands;
        const int bottom = ((i + 1) * height() + bands - 1) / bands;
        painter.fillRect(0, top, width(), bottom - top, colours::band(m_gradient, i, bands));
    }
}
