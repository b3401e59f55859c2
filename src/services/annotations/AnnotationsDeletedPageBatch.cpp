/*
 * Lists what was deleted in a group by running the base class's page walk with the deletions token
 * as its starting point.
 */
#include "services/annotations/AnnotationsDeletedPageBatch.h"

AnnotationsDeletedPageBatch::Pointer
AnnotationsDeletedPageBatch::create(const QString &groupUuid,
                                    QExplicitlySharedDataPointer<SyncTokenMapper> syncTokenMapper,
                                    unsigned int limit, QObject *parent)
{
    Pointer batch(new AnnotationsDeletedPageBatch(groupUuid, syncTokenMapper, limit, parent));
    // getTokenType() is virtual, so the token is read on the finished object, and before start()
    // sends m_since with the first page.
    batch->m_since = syncTokenMapper->lastSyncTokenFromUuid(groupUuid, batch->getTokenType()).token;
    return batch;
}

SyncTokenMapper::TokenType AnnotationsDeletedPageBatch::getTokenType() const
{
    return SyncTokenMapper::AnnotationsDeleted;
}

void AnnotationsDeletedPageBatch::start()
{
    requestPage(QString());
}

void AnnotationsDeletedPageBatch::onGetNextPage(const QString &marker)
{
    requestPage(marker);
}

#include "moc_AnnotationsDeletedPageBatch.cpp"
