/*
 * Lists a group's changed annotations by running the base class's page walk from the stored
 * modifications token.
 */
#include "services/annotations/AnnotationsModifiedPageBatch.h"

AnnotationsModifiedPageBatch::Pointer
AnnotationsModifiedPageBatch::create(const QString &groupUuid,
                                     QExplicitlySharedDataPointer<SyncTokenMapper> syncTokenMapper,
                                     unsigned int limit, QObject *parent)
{
    Pointer batch(new AnnotationsModifiedPageBatch(groupUuid, syncTokenMapper, limit, parent));
    // Read once for the whole walk: each page is asked for with this same value, even if the
    // stored token changes meanwhile.
    batch->m_since = syncTokenMapper->lastSyncTokenFromUuid(groupUuid, batch->getTokenType()).token;
    return batch;
}

SyncTokenMapper::TokenType AnnotationsModifiedPageBatch::getTokenType() const
{
    return SyncTokenMapper::AnnotationsModified;
}

void AnnotationsModifiedPageBatch::start()
{
    requestPage(QString());
}

void AnnotationsModifiedPageBatch::onGetNextPage(const QString &marker)
{
    requestPage(marker);
}

#include "moc_AnnotationsModifiedPageBatch.cpp"
