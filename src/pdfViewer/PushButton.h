#pragma once

#include <QAbstractButton>
#include <QImage>

// A button that is only an image, with its own images for the pressed and
// hovered looks, drawn unscaled.
class PushButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit PushButton(QWidget *parent = nullptr);

    void setImage(const QImage &image);
    void setPressedImage(const QImage &image) { m_pressedImage = image; }
    void setHoverImage(const QImage &image) { m_hoverImage = image; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
    QImage m_pressedImage;
    QImage m_hoverImage;
    bool m_hovered = false;
};
