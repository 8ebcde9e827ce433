#pragma once

#include <QImage>
#include <QWidget>

// A one-line title centred across the label with its mirror image below it: the text line
// flipped top to bottom, starting 7 pixels above the line's bottom, 15 rows high, fading from
// half opacity to nothing. The composed image is kept until the text, font, colour or size change.
class ReflectionLabel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReflectionLabel)

public:
    explicit ReflectionLabel(const QString &text, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setTextColour(const QColor &colour);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QImage compose() const;

    QString m_text;
    QColor m_colour = Qt::black;
    QImage m_cache;
};
