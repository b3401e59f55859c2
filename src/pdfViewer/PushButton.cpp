/*
 * Paints one of three images by the button's state, unscaled from the top-left corner. The normal
 * image alone sets both size hints, so the pressed and hover images do not affect the layout.
 */
#include "PushButton.h"

#include <QPainter>

PushButton::PushButton(QWidget *parent)
    : QAbstractButton(parent)
{ }

void PushButton::setImage(const QImage &image)
{
    m_image = image;
    // The size hints follow the image, so the layout has to ask for them again.
    updateGeometry();
}

QSize PushButton::sizeHint() const
{
    return m_image.isNull() ? QAbstractButton::sizeHint() : m_image.size();
}

QSize PushButton::minimumSizeHint() const
{
    return m_image.isNull() ? QAbstractButton::minimumSizeHint() : m_image.size();
}

void PushButton::enterEvent(QEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PushButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void PushButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Pressed is tested before hovered, because both usually hold during a click.
    if (isDown())
        painter.drawImage(0, 0, m_pressedImage);
    else if (m_hovered)
        painter.drawImage(0, 0, m_hoverImage);
    else
        painter.drawImage(0, 0, m_image);
}

#include "moc_PushButton.cpp"
