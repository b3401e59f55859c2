/*
 * Creates local annotations on the server as one batch. start() looks up the records by uuid
 * through AnnotationsService; once no lookup is open, the records found are posted, each with a
 * tracker that ties the answer to its uuid. A uuid waits in m_uuids for its lookup and in
 * m_toCreate for its post, and ends in m_succeeded or m_failed. When both waiting sets are empty,
 * the batch emits its totals and finishes.
 */
#include "services/annotations/AnnotationsCreateBatch.h"

#include "remote/OApiRequestAnnotations.h"
#include "remote/OpenApiConversionUtils.h"
#include "services/annotations/AnnotationsService.h"

AnnotationsCreateBatch::Pointer
AnnotationsCreateBatch::create(const QList<QString> &uuids,
                               QExplicitlySharedDataPointer<SyncTokenMapper> syncTokenMapper,
                               QObject *parent)
{
    return Pointer(new AnnotationsCreateBatch(uuids, syncTokenMapper, parent));
}

AnnotationsCreateBatch::AnnotationsCreateBatch(
        const QList<QString> &uuids, QExplicitlySharedDataPointer<SyncTokenMapper> syncTokenMapper,
        QObject *parent)
    : ServiceBatch(parent)
    , m_request(new OApiRequestAnnotations)
    , m_uuids(uuids)
    , m_syncTokenMapper(syncTokenMapper)
{
    // Direct connections make the handlers run inside the emission, while the request still knows
    // which originating object the answer belongs to; deliveredUuid() depends on that.
    connect(m_request.data(), &OApiRequestAnnotations::createAnnotationResult, this,
            &AnnotationsCreateBatch::onCreateAnnotationSuccessInternal, Qt::DirectConnection);
    connect(m_request.data(), &OApiRequestAnnotations::createAnnotationFailed, this,
            &AnnotationsCreateBatch::onCreateAnnotationFailedInternal, Qt::DirectConnection);
    const AnnotationsService::Pointer service = AnnotationsService::instance();
    connect(service.data(), &AnnotationsService::getAnnotationResult, this,
            &AnnotationsCreateBatch::onGetAnnotationSuccessInternal, Qt::DirectConnection);
    connect(service.data(), &AnnotationsService::getAnnotationFailed, this,
            &AnnotationsCreateBatch::onGetAnnotationFailedInternal, Qt::DirectConnection);
}

AnnotationsCreateBatch::~AnnotationsCreateBatch()
{
    m_request->cancel();
}

void AnnotationsCreateBatch::start()
{
    // Holds a reference to the batch, so a listener that drops its own during a signal cannot
    // destroy it in the middle of this method.
    const Pointer keep(this);
    // The answer handlers remove entries from m_uuids, so the loop walks a copy.
    const QList<QString> uuids = m_uuids;
    // Holds the handlers back during the loop. Otherwise the last answer could start the posts
    // from its handler, and the test after the loop could start them again.
    m_starting = true;
    for (const QString &uuid : uuids) {
        // The placeholder must be in place before the lookup, because isAwaited() ignores answers
        // for uuids not in m_toCreate.
        m_toCreate.insert(uuid, RemoteAnnotation());
        AnnotationsService::instance()->getAnnotation(uuid);
    }
    m_starting = false;
    // Every lookup is answered by now; the records found go out together.
    if (m_uuids.isEmpty() && !m_toCreate.isEmpty())
        createServerAnnotations();
    else
        checkIfCompleted();
}

void AnnotationsCreateBatch::onGetAnnotationSuccessInternal(const QString &uuid,
                                                            const RemoteAnnotation &annotation)
{
    if (!isAwaited(uuid))
        return;
    const Pointer keep(this);
    m_uuids.removeAll(uuid);
    m_toCreate.insert(uuid, annotation);
    // Posting waits for the last open lookup: with A and B asked for, A's answer only stores its
    // record, and B's starts the posts.
    if (m_uuids.isEmpty() && !m_starting)
        createServerAnnotations();
}

void AnnotationsCreateBatch::onGetAnnotationFailedInternal(const QString &uuid)
{
    if (!isAwaited(uuid))
        return;
    const Pointer keep(this);
    // A failed lookup reaches listeners in the failures of batchCompleted(); createFailed() is
    // emitted for failed posts.
    m_failed.insert(
            uuid,
            ApiError(ApiError::UnknownError,
                     QStringLiteral("Unable to obtain annotation with uuid: %1").arg(uuid)));
    m_uuids.removeAll(uuid);
    m_toCreate.remove(uuid);
    if (m_starting)
        return;
    // Other records may still be worth posting; if this was the last lookup and none were found,
    // the batch ends here.
    if (m_uuids.isEmpty() && !m_toCreate.isEmpty())
        createServerAnnotations();
    else
        checkIfCompleted();
}

bool AnnotationsCreateBatch::isAwaited(const QString &uuid) const
{
    // The service's answers reach every create batch: only the lookups this
    // one made and still waits for count.
    return m_uuids.contains(uuid) && m_toCreate.contains(uuid);
}

void AnnotationsCreateBatch::createServerAnnotations()
{
    for (auto it = m_toCreate.cbegin(); it != m_toCreate.cend(); ++it) {
        const QExplicitlySharedDataPointer<NetworkIdTracker> tracker
                = NetworkIdTracker::create(it.key(), nullptr);
        // The list keeps the tracker alive after this loop turn, so it can still be found when the
        // answer arrives.
        m_trackers.append(tracker);
        const OApiAnnotationResult body
                = OpenApiConversionUtils::createOApiAnnotationResultFromRemoteAnnotation(
                        it.value());
        // Set just before the call and cleared after it, so each post is tied to its own tracker.
        m_request->setOriginatingObject(tracker.data());
        m_request->createAnnotation(body);
        m_request->clearOriginatingObjectLock();
    }
}

QString AnnotationsCreateBatch::deliveredUuid() const
{
    // The cast gives null for a missing object or one of another class; the null uuid then makes
    // the handlers ignore the answer.
    const auto *tracker = qobject_cast<NetworkIdTracker *>(m_request->originatingObject());
    return tracker ? tracker->id() : QString();
}

void AnnotationsCreateBatch::onCreateAnnotationSuccessInternal(const OApiAnnotationResult &created)
{
    const QString uuid = deliveredUuid();
    if (uuid.isNull() || !m_toCreate.contains(uuid))
        return;
    const Pointer keep(this);
    const RemoteAnnotation record
            = OpenApiConversionUtils::createRemoteAnnotationFromOApiAnnotationResult(created);
    // The uuid leaves the waiting set before the signal, so listeners see it settled and a second
    // answer for it is ignored.
    m_toCreate.remove(uuid);
    m_succeeded.insert(uuid, record);
    emit createSucceeded(uuid, record);
    checkIfCompleted();
}

void AnnotationsCreateBatch::onCreateAnnotationFailedInternal(const ApiError &error)
{
    const QString uuid = deliveredUuid();
    if (uuid.isNull() || !m_toCreate.contains(uuid))
        return;
    const Pointer keep(this);
    // One failed post does not stop the others; the batch goes on until m_toCreate is empty.
    m_toCreate.remove(uuid);
    m_failed.insert(uuid, error);
    emit createFailed(uuid, error);
    checkIfCompleted();
}

void AnnotationsCreateBatch::checkIfCompleted()
{
    // An empty uuid list passes this test straight from start(), so such a batch completes at once
    // with empty results.
    if (isFinished() || !m_uuids.isEmpty() || !m_toCreate.isEmpty())
        return;
    emit batchCompleted(m_succeeded, m_failed);
    finish();
}

void AnnotationsCreateBatch::cancel()
{
    // Stops the posts and finishes without emitting batchCompleted() here, so listeners should not
    // count on totals after a cancel.
    m_request->cancel();
    finish();
}

#include "moc_AnnotationsCreateBatch.cpp"
