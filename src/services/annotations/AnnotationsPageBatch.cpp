/*
 * Gathers a group's annotations page by page into one list. A subclass's start() asks for the
 * first page; gotPage() adds what came and emits getNextPage, which leads through the subclass's
 * onGetNextPage() back to requestPage(). The completed walk leaves its date in m_serverDate, and
 * saveSyncToken() stores it later under the subclass's token type.
 */
#include "services/annotations/AnnotationsPageBatch.h"

#include "remote/OApiRequestAnnotations.h"

const unsigned int AnnotationsPageBatch::ANNOTATIONS_PAGE_BATCH_LIMIT = 200;

AnnotationsPageBatch::AnnotationsPageBatch(
        const QString &groupUuid, QExplicitlySharedDataPointer<SyncTokenMapper> syncTokenMapper,
        unsigned int limit, QObject *parent)
    : ServiceBatch(parent)
    , m_groupUuid(groupUuid)
    , m_limit(limit)
    , m_request(new OApiRequestAnnotations)
    , m_syncTokenMapper(syncTokenMapper)
{
    connect(m_request, &OApiRequestAnnotations::getAnnotationsResult, this,
            &AnnotationsPageBatch::gotPage, Qt::DirectConnection);
    connect(m_request, &OApiRequestAnnotations::getAnnotationsFailed, this,
            &AnnotationsPageBatch::onGetAnnotationsFailed, Qt::DirectConnection);
    connect(this, &AnnotationsPageBatch::getNextPage, this, &AnnotationsPageBatch::onGetNextPage,
            Qt::DirectConnection);
}

AnnotationsPageBatch::~AnnotationsPageBatch()
{
    delete m_request;
}

void AnnotationsPageBatch::requestPage(const QString &marker)
{
    // The kind's "since" is sent also when empty; the request leaves out
    // options whose text is empty.
    const bool deleted = getTokenType() == SyncTokenMapper::AnnotationsDeleted;
    // A null marker asks for the first page. For the deletions type the token goes into the fourth
    // argument and the fifth stays unset; for the modifications type it is the other way round.
    m_request->getAnnotations(m_groupUuid, int(m_limit),
                              marker.isNull() ? Option<QString>() : Option<QString>(marker),
                              deleted ? Option<QString>(m_since) : Option<QString>(),
                              deleted ? Option<QString>() : Option<QString>(m_since), true);
}

void AnnotationsPageBatch::gotPage(const OApiAnnotationsListResult &page,
                                   const ApiRequest::ReplyHeaders &replyHeaders)
{
    if (isFinished())
        return;
    // A page given before would start the same walk again, for ever; nothing
    // of it is handed on, and no token is saved for an unfinished walk.
    if (!page.isEmpty() && m_seenMarkers.repeats(page.last().id())) {
        onGetAnnotationsFailed(ApiPagedWalk::SeenMarkers::repeatedPageError());
        return;
    }
    // The first answer's date counts: with pages dated 10:00, 10:01 and 10:02 the token becomes
    // 10:00, so a change made during the walk is listed again next time and not skipped.
    if (m_serverDate.isEmpty())
        m_serverDate = replyHeaders.value(QStringLiteral("date")).toString();
    QList<OApiAnnotationResult> received;
    QString marker;
    for (const OApiAnnotationResult &annotation : page) {
        received.append(annotation);
        m_annotations.append(annotation);
        marker = annotation.id();
    }
    emit pageCompleted(m_groupUuid, received);
    // A short page does not end the walk, only an empty one does: with full pages of 200, 250
    // annotations take three requests, giving 200, 50 and 0.
    if (!received.isEmpty()) {
        emit getNextPage(marker);
        return;
    }

    // Set before the signal, so that a directly connected listener can already call
    // saveSyncToken().
    m_complete = true;
    // A listener may drop its reference to the batch; this one holds it until finish() has run.
    const QExplicitlySharedDataPointer<AnnotationsPageBatch> keep(this);
    emit batchCompleted(m_groupUuid, m_annotations);
    finish();
}

void AnnotationsPageBatch::saveSyncToken()
{
    if (!m_complete)
        return;
    m_syncTokenMapper->setSyncTokenFromUuid(m_groupUuid, getTokenType(), m_serverDate);
    // A first full fetch of the changes also starts the deletions from here.
    if (getTokenType() == SyncTokenMapper::AnnotationsModified
        && SyncTokenMapper::isDefaultToken(m_syncTokenMapper->lastSyncTokenFromUuid(
                m_groupUuid, SyncTokenMapper::AnnotationsDeleted)))
        m_syncTokenMapper->setSyncTokenFromUuid(m_groupUuid, SyncTokenMapper::AnnotationsDeleted,
                                                m_serverDate);
}

void AnnotationsPageBatch::onGetAnnotationsFailed(const ApiError &error)
{
    if (!isFinished())
        emit pageFailed(m_groupUuid, error);
}

void AnnotationsPageBatch::cancel()
{
    m_request->cancel();
    finish();
}

#include "moc_AnnotationsPageBatch.cpp"
