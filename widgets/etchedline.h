#pragma once

#include <QWidget>

// An etched separator along the widget's top: a row in the desktop's button-shadow colour over
// a row in its button-highlight colour.
class EtchedLine final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EtchedLine)

public:
    explicit EtchedLine(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
