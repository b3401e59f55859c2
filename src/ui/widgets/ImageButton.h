#pragma once

#include <QAbstractButton>

// A button that is only its icon: the icon's active mode under the mouse,
// its on state while pressed.
class ImageButton : public QAbstractButton
{
    Q_OBJECT

public:
    ImageButton(const QSize &size, QWidget *parent = nullptr);

    bool isHovered() const { return m_hovered; }
    QSize sizeHint() const override { return m_size; }

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_hovered = false;
    QSize m_size;
};
