/*
 * Offers tool tip and key press events of the watched object to the DocumentsView first, and
 * swallows those it reports as handled.
 */
#include "ui/lists/DocumentsViewEventFilter.h"

#include <QKeyEvent>

#include "ui/lists/DocumentsView.h"

// The view is also the parent, so the filter is deleted along with it.
DocumentsViewEventFilter::DocumentsViewEventFilter(DocumentsView *view)
    : QObject(view)
    , m_documentsView(view)
{
}

bool DocumentsViewEventFilter::eventFilter(QObject *object, QEvent *event)
{
    if (event->type() == QEvent::ToolTip && m_documentsView->handleToolTipEvent(event))
        return true;
    // The type is tested first because the cast holds for key events alone.
    if (event->type() == QEvent::KeyPress
        && m_documentsView->handleDeleteKeyPress(static_cast<QKeyEvent *>(event)))
        return true;
    return QObject::eventFilter(object, event);
}

#include "moc_DocumentsViewEventFilter.cpp"
