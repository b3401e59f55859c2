#include "ui/widgets/LabelWithoutContextMenu.h"

#include <QContextMenuEvent>

LabelWithoutContextMenu::LabelWithoutContextMenu(QWidget *parent)
    : QLabel(parent)
{ }

void LabelWithoutContextMenu::contextMenuEvent(QContextMenuEvent *event)
{
    // Taken here, so that the parent does not show its menu either.
    event->accept();
}

#include "moc_LabelWithoutContextMenu.cpp"
