#pragma once

#include "widgets/colourset.h"

#include <QWidget>

// One page of the pager. Its left half runs in a horizontal gradient to the middle, its right
// half is flat, and a 1-pixel border frames it; beside the selected tab the left border takes
// the page's own colour so that tab and page form one shape.
class OfficePage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficePage)

public:
    explicit OfficePage(const QString &caption, QWidget *parent = nullptr);

    QString caption() const { return m_caption; }
    void setColours(const colours::PagerColours &colours);
    // The rows of the left border that meet the selected tab; an empty span when none does.
    void setJoinedSpan(int top, int height);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_caption;
    colours::PagerColours m_colours{};
    int m_joinTop = 0;
    int m_joinHeight = 0;
};
