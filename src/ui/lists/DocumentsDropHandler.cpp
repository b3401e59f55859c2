/*
 * Accepts an event only when its mime data offers the DocumentsModel format for temporary document
 * lists; a null event or missing data is refused.
 */
#include "ui/lists/DocumentsDropHandler.h"

#include <QDropEvent>
#include <QMimeData>

#include "data/DocumentsModel.h"

DocumentsDropHandler::DocumentsDropHandler(QObject *parent)
    : GenericDropHandler(Ignored, parent)
{ }

bool DocumentsDropHandler::canHandle(QDropEvent *event) const
{
    return event && event->mimeData()
            && event->mimeData()->hasFormat(DocumentsModel::mimeFormatTemporaryDocumentList());
}

#include "moc_DocumentsDropHandler.cpp"
