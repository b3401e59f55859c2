/*
 * Turns mouse input on the table into signals and file opening. The view changes no selection of
 * documents itself: a left release on a row or a pick in the context menu only emits a signal, and
 * the listener does the rest. A double click is carried through here, by a fetcher that opens the
 * document's file.
 */
#include "ui/lists/SuggestedDocumentsTableView.h"

#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>

#include "data/Document.h"
#include "data/DocumentFileFetcher.h"

SuggestedDocumentsTableView::SuggestedDocumentsTableView(QWidget *parent)
    : QTableView(parent)
    , m_contextMenu(new QMenu(this))
{
    m_contextMenu->setObjectName(QStringLiteral("suggestedDocumentsContextMenu"));
    // Connected straight to a signal: picking the entry emits it, with no slot in between.
    m_contextMenu->addAction(tr("Select All"), this,
                             &SuggestedDocumentsTableView::selectAllDocuments);
    m_contextMenu->addAction(tr("Deselect All"), this,
                             &SuggestedDocumentsTableView::selectNoDocuments);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            &SuggestedDocumentsTableView::showContextMenu);
}

void SuggestedDocumentsTableView::showContextMenu(const QPoint &position)
{
    // The request's position is the view's; the viewport starts below the
    // header.
    m_contextMenu->popup(
            viewport()->mapToGlobal(position + QPoint(0, horizontalHeader()->height())));
}

void SuggestedDocumentsTableView::mouseReleaseEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    // Where the button is released decides the row, not where it was pressed. A double click
    // brings two releases, so the signal goes out twice and a listener that toggles ends where it
    // began.
    if (event->button() == Qt::LeftButton && index.isValid()) {
        emit documentSelected(index);
        return;
    }
    QTableView::mouseReleaseEvent(event);
}

void SuggestedDocumentsTableView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    // An invalid index gives an empty QVariant and so a default-made pointer, which the condition
    // below turns away together with documents that have no files.
    const auto document = index.data().value<Document::Pointer>();
    if (event->button() == Qt::LeftButton && index.isValid() && document
        && !document->files().isEmpty()) {
        auto *fetcher = new DocumentFileFetcher(nullptr, this);
        fetcher->enableAutoDelete();
        fetcher->open(document, DocumentFileFetcher::ExternalViewer);
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

#include "moc_SuggestedDocumentsTableView.cpp"
