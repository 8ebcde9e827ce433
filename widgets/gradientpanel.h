#pragma once

#include "widgets/colourset.h"

#include <QWidget>

// A panel filled top to bottom with a gradient in 32 equal bands; a gradient whose two ends are
// the same colour paints flat.
class GradientPanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GradientPanel)

public:
    explicit GradientPanel(QWidget *parent = nullptr);

    colours::Gradient gradient() const { return m_gradient; }
    void setGradient(colours::Gradient gradient);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    colours::Gradient m_gradient{0xFFFFFF, 0xFFFFFF};
};
