/*
 * Accepts drags that carry URLs and turns a drop into a signal holding those URLs.
 */
#include "ui/lists/ImportDropHandler.h"

#include <QDropEvent>
#include <QMimeData>

ImportDropHandler::ImportDropHandler(QObject *parent)
    : GenericDropHandler(Ignored, parent)
{ }

bool ImportDropHandler::canHandle(QDropEvent *event) const
{
    return event && event->mimeData() && event->mimeData()->hasUrls();
}

GenericDropHandler::Result ImportDropHandler::handle(QDropEvent *event) const
{
    // canHandle also refuses a null event or null mime data, so both can be dereferenced below.
    if (!canHandle(event))
        return Ignored;
    emit importFromUrls(event->mimeData()->urls(), QStringLiteral("DragAndDrop"));
    return Handled;
}

#include "moc_ImportDropHandler.cpp"
