/*
 * Shows the documents that have a file in the service's list of recent activities. accepts() looks
 * files up in a set built from that list and rebuilt when the list changes, and the service's
 * update signal is passed on to the views.
 */
#include "data/RecentlyReadFilter.h"

#include "data/sync/RecentlyReadService.h"

RecentlyReadFilter::RecentlyReadFilter(const QSharedPointer<RecentlyReadService> &service,
                                       QObject *parent)
    : Filter(QStringLiteral("RecentlyReadFilter"), parent)
    , m_service(service)
{
    setLabel(tr("Recently Read"));
    setIcon(QIcon(QStringLiteral(":/icons/16x16/actions/recently-read.png")));
    setToolTip(tr("Show documents which have been recently read"));
    if (m_service) {
        connect(m_service.data(), &RecentlyReadService::updated, this,
                &RecentlyReadFilter::activityListUpdated);
    }
}

bool RecentlyReadFilter::accepts(const Document::Pointer &document) const
{
    if (!m_service || document->id() == 0)
        return false;
    // Comparing buffers instead of entries keeps this check cheap, as it runs for each document
    // tested.
    const QVector<PdfViewState> activities = m_service->recentActivities();
    // A changed list is a new copy, never one shared with the indexed list.
    if (!activities.isSharedWith(m_indexedActivities) || activities.isEmpty()) {
        m_readFiles.clear();
        for (const PdfViewState &activity : activities) {
            const DocumentFile::Id id = activity.fileId();
            m_readFiles.insert(qMakePair(id.documentId, id.hash));
        }
        // Keeping this copy holds its buffer alive, so a later list cannot get the same address
        // and pass for the one already indexed.
        m_indexedActivities = activities;
    }
    const int documentId = int(document->id());
    for (const DocumentFile &file : document->files()) {
        // Document and hash must both match: the same file content attached to another document
        // does not count as read.
        if (m_readFiles.contains(qMakePair(documentId, file.hash())))
            return true;
    }
    return false;
}

int RecentlyReadFilter::count() const
{
    // Counts activities, not documents, so two files listed for one document count as 2.
    return m_service ? m_service->recentActivities().size() : 0;
}

QList<DocumentEnums::Field> RecentlyReadFilter::extraColumns() const
{
    return {DocumentEnums::LastReadField};
}

void RecentlyReadFilter::activityListUpdated()
{
    emit dataChanged();
    emit countChanged();
    emit orderingChanged();
}

#include "moc_RecentlyReadFilter.cpp"
