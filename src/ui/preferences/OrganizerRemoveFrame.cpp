#include "ui/preferences/OrganizerRemoveFrame.h"

#include <QDragEnterEvent>
#include <QDropEvent>

#include "ui/preferences/OrganizerDragWidget.h"

OrganizerRemoveFrame::OrganizerRemoveFrame(QWidget *parent)
    : QFrame(parent)
{
    setAcceptDrops(true);
}

void OrganizerRemoveFrame::dragEnterEvent(QDragEnterEvent *event)
{
    if (qobject_cast<OrganizerDragWidget *>(event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void OrganizerRemoveFrame::dropEvent(QDropEvent *event)
{
    auto *bubble = qobject_cast<OrganizerDragWidget *>(event->source());
    if (!bubble) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit widgetRemoved(bubble);
}

#include "moc_OrganizerRemoveFrame.cpp"
