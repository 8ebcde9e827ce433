#include "gradientpanel.h"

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
    for (int i = 0; i < bands; ++i) {
        const int top = i * height() / bands;
        const int bottom = (i + 1) * height() / bands;
        painter.fillRect(0, top, width(), bottom - top, colours::band(m_gradient, i, bands));
    }
}
