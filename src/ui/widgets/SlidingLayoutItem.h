#pragma once

#include <QLayoutItem>

class QWidget;

// Reports a fraction of a widget's height to its layout, and keeps the widget
// at its natural height with its bottom on the item's bottom edge, so a
// growing fraction pushes the widget in from the top.
class SlidingLayoutItem : public QLayoutItem
{
public:
    explicit SlidingLayoutItem(QWidget *widget);

    // The open fraction, 0 to 1.
    void setValue(double value) { m_value = value; }
    double value() const { return m_value; }

    QWidget *widget() override { return m_widget; }
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    QSize maximumSize() const override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    int minimumHeightForWidth(int width) const override;
    bool isEmpty() const override { return false; }
    QRect geometry() const override;
    void setGeometry(const QRect &rect) override;

private:
    QSize scaled(const QSize &size) const;
    QSize naturalSize() const;

    QWidget *m_widget;
    double m_value = 0;
};
