/*
 * Paints the button's icon in a mode and state picked from enabled, pressed and hovered; the fixed
 * size policy holds it to the given size in a layout.
 */
#include "ui/widgets/ImageButton.h"

#include <QPainter>

ImageButton::ImageButton(const QSize &size, QWidget *parent)
    : QAbstractButton(parent)
    , m_size(size)
{
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ImageButton::enterEvent(QEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ImageButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ImageButton::paintEvent(QPaintEvent *)
{
    // Disabled wins over pressed, and pressed over hovered: a button held down under the mouse
    // paints with mode Normal and state On.
    QIcon::Mode mode = QIcon::Normal;
    QIcon::State state = QIcon::Off;
    if (!isEnabled())
        mode = QIcon::Disabled;
    else if (isDown())
        state = QIcon::On;
    else if (m_hovered)
        mode = QIcon::Active;
    QPainter painter(this);
    icon().paint(&painter, rect(), Qt::AlignCenter, mode, state);
}

#include "moc_ImageButton.cpp"
