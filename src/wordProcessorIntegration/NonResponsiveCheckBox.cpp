#include "NonResponsiveCheckBox.h"

#include <QMouseEvent>

NonResponsiveCheckBox::NonResponsiveCheckBox(const QString &text, QWidget *parent)
    : QCheckBox(text, parent)
{ }

void NonResponsiveCheckBox::mousePressEvent(QMouseEvent *event)
{
    // Without the base handling the button is never down, so the release
    // does not toggle it either.
    event->accept();
    emit mousePressed();
}

#include "moc_NonResponsiveCheckBox.cpp"
