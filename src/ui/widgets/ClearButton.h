#pragma once

#include <QAbstractButton>

class QRectF;

// The round grey button with a white cross that empties an input; paint()
// also draws its face for widgets that only show the button.
class ClearButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit ClearButton(const QSize &size, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    bool isHovered() const { return m_hovered; }

    static void paint(QPainter *painter, const QRectF &rect, bool pressed);

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_hovered = false;
    QSize m_size;
};
