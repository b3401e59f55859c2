/*
 * Decides which rows of the documents model a view shows for one collection and takes what is
 * dropped on that view. setFilterObject stores the filter and flattens it with its descendants
 * into m_filters; filterAcceptsRow then keeps a document as soon as one of them accepts it. Count
 * changes reach the row filter through m_updateTimer, ordering changes directly. A drop either
 * files documents through the filter or leaves as urlsDropped, and both end by refiltering at
 * once.
 */
#include "data/FolderDocumentsFilter.h"

#include <QMimeData>

#include "data/DocumentsModel.h"
#include "data/Filter.h"
#include "shared/eventloop/UpdateTimer.h"
#include "shared/utils/MimeDataParser.h"

FolderDocumentsFilter::FolderDocumentsFilter(QObject *parent)
    : QSortFilterProxyModel(parent)
    , m_updateTimer(new UpdateTimer(this))
{
    m_updateTimer->setMinimumDelay(10);
    m_updateTimer->setMaximumDelay(2000);
    setDynamicSortFilter(true);
    // Dynamic filtering reacts to changes in the source model only; which documents a filter
    // accepts can change without one, so the timer's update asks for a refiltering as well.
    connect(m_updateTimer, &UpdateTimer::update, this,
            &FolderDocumentsFilter::invalidateFilterSlot);
}

void FolderDocumentsFilter::ensureUpToDate()
{
    m_updateTimer->emitPendingUpdate();
}

void FolderDocumentsFilter::setFilterObject(Filter *filter)
{
    if (m_filter == filter)
        return;
    // Two calls because the connections made below have two receivers, this model and the timer;
    // one left in place would let a deselected filter go on refreshing the rows.
    if (m_filter) {
        m_filter->disconnect(this);
        m_filter->disconnect(m_updateTimer);
    }
    if (filter) {
        connect(filter, &Filter::countChanged, m_updateTimer, &UpdateTimer::scheduleUpdate);
        // invalidate() sorts again as well as filtering, which a changed ordering needs;
        // invalidateFilter() alone would leave the rows in their old order.
        connect(filter, &Filter::orderingChanged, this, &QSortFilterProxyModel::invalidate);
    }
    m_filter = filter;
    // The list must be rebuilt before invalidateFilter(), which runs filterAcceptsRow over it.
    m_filters.clear();
    if (filter)
        addFilters(filter);
    invalidateFilter();
}

void FolderDocumentsFilter::addFilters(Filter *filter)
{
    m_filters.append(filter);
    const QList<Filter *> children = filter->childFilters();
    for (Filter *child : children)
        addFilters(child);
}

void FolderDocumentsFilter::invalidateFilterSlot()
{
    invalidateFilter();
}

bool FolderDocumentsFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (!m_filter)
        return false;
    const Document::Pointer document
            = DocumentsModel::document(sourceModel()->index(sourceRow, 0, sourceParent));
    if (!document)
        return false;
    // A sub-collection deleted since the list was built reads as null here and is skipped.
    for (const QPointer<Filter> &filter : m_filters) {
        if (filter && filter->accepts(document))
            return true;
    }
    return false;
}

Qt::ItemFlags FolderDocumentsFilter::flags(const QModelIndex &index) const
{
    // The invalid index is the area outside the rows, so a drop also lands in an empty list.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return QSortFilterProxyModel::flags(index) | Qt::ItemIsDropEnabled;
}

Qt::DropActions FolderDocumentsFilter::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

QStringList FolderDocumentsFilter::mimeTypes() const
{
    return QStringList {DocumentsModel::mimeFormatTemporaryDocumentList()}
    + MimeDataParser::urlMimeFormats();
}

bool FolderDocumentsFilter::canDropMimeData(const QMimeData *data, Qt::DropAction action, int, int,
                                            const QModelIndex &) const
{
    if (action == Qt::IgnoreAction || !data)
        return false;
    if (m_filter && !m_filter->canAddDocuments())
        return data->hasFormat(DocumentsModel::mimeFormatTemporaryDocumentList());
    return MimeDataParser::mimeDataSupportsMimeType(data, mimeTypes());
}

bool FolderDocumentsFilter::dropMimeData(const QMimeData *data, Qt::DropAction action, int, int,
                                         const QModelIndex &)
{
    MimeDataParser::debugPrintMimeData(data);
    if (action == Qt::IgnoreAction || !data)
        return false;
    if (m_filter && !m_filter->canAddDocuments())
        return false;
    // Tested before the links: data carrying both formats files its documents and emits no
    // urlsDropped.
    if (data->hasFormat(DocumentsModel::mimeFormatTemporaryDocumentList())) {
        if (!m_filter)
            return false;
        m_filter->accept(DocumentsModel::documentListFromMimeData(data));
        invalidateFilter();
        return true;
    }
    // The parsed links, not the data's own URL list: plain text or HTML
    // carrying a link has no URL list.
    const QList<QUrl> urls = MimeDataParser(data).parseUrlList();
    if (urls.isEmpty())
        return false;
    emit urlsDropped(urls, QStringLiteral("FolderDocumentsFilter"));
    invalidateFilter();
    return true;
}

#include "moc_FolderDocumentsFilter.cpp"
