/*
 * Turns a press of any mouse button into a signal and stops its propagation.
 */
#include "ClickableWidget.h"

#include <QMouseEvent>

ClickableWidget::ClickableWidget(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{ }

void ClickableWidget::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    emit mousePressed();
}

#include "moc_ClickableWidget.cpp"
