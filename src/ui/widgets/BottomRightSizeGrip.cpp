#include "ui/widgets/BottomRightSizeGrip.h"

BottomRightSizeGrip::BottomRightSizeGrip(QWidget *parent)
    : QSizeGrip(parent)
{ }

void BottomRightSizeGrip::moveEvent(QMoveEvent *event)
{
    QSizeGrip::moveEvent(event);
    QWidget *container = parentWidget();
    if (!container)
        return;
    const QPoint corner(container->width() - width() + 1, container->height() - height() + 1);
    if (pos() != corner)
        move(corner);
}

#include "moc_BottomRightSizeGrip.cpp"
