/*
 * Draws a bare icon and keeps a flag, set by a left-button release, that picks the icon's mode and
 * JobTracker's wording.
 */
#include "ui/jobs/CancelButton.h"

#include <QMouseEvent>
#include <QPainter>

CancelButton::CancelButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
}

QSize CancelButton::sizeHint() const
{
    return QSize(16, 16);
}

void CancelButton::mouseReleaseEvent(QMouseEvent *event)
{
    // Set before the base class emits clicked(), because JobTracker's slot reads it.
    if (event->button() == Qt::LeftButton)
        m_clicked = true;
    QAbstractButton::mouseReleaseEvent(event);
}

void CancelButton::paintEvent(QPaintEvent *)
{
    if (icon().isNull())
        return;
    QPainter painter(this);
    icon().paint(&painter, rect(), Qt::AlignCenter, m_clicked ? QIcon::Disabled : QIcon::Normal,
                 QIcon::Off);
}

#include "moc_CancelButton.cpp"
