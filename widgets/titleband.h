#pragma once

#include "widgets/colourset.h"

#include <QWidget>

// A page's title band: no fill and no border, only its caption centred at the top in the
// caption gradient, with the rule under it across the band unless switched off.
class TitleBand final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TitleBand)

public:
    explicit TitleBand(const QString &caption, QWidget *parent = nullptr);

    QString caption() const { return m_caption; }
    void setRule(bool rule);
    void setColours(const colours::CaptionColours &colours);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_caption;
    bool m_rule = true;
    colours::CaptionColours m_colours{};
};
