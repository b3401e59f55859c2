/*
 * Sends one delete per uuid through a single request object and pairs each answer with its uuid by
 * the tracker set as originating object. A sent uuid waits in m_inFlight until its answer moves it
 * to the successes or the failures. The batch completes when m_uuids and m_inFlight are both
 * empty.
 */
#include "services/annotations/AnnotationsRemoveBatch.h"

#include "remote/OApiRequestAnnotations.h"

AnnotationsRemoveBatch::Pointer
AnnotationsRemoveBatch::create(const QList<QString> &uuids,
                               QExplicitlySharedDataPointer<SyncTokenMapper> syncTokenMapper,
                               QObject *parent)
{
    return Pointer(new AnnotationsRemoveBatch(uuids, syncTokenMapper, parent));
}

AnnotationsRemoveBatch::AnnotationsRemoveBatch(
        const QList<QString> &uuids, QExplicitlySharedDataPointer<SyncTokenMapper> syncTokenMapper,
        QObject *parent)
    : ServiceBatch(parent)
    , m_request(new OApiRequestAnnotations)
    , m_uuids(uuids)
    , m_syncTokenMapper(syncTokenMapper)
{
    connect(m_request.data(), &OApiRequestAnnotations::deleteAnnotationResult, this,
            &AnnotationsRemoveBatch::onRemoveAnnotationSuccessInternal, Qt::DirectConnection);
    connect(m_request.data(), &OApiRequestAnnotations::deleteAnnotationFailed, this,
            &AnnotationsRemoveBatch::onRemoveAnnotationFailedInternal, Qt::DirectConnection);
}

AnnotationsRemoveBatch::~AnnotationsRemoveBatch()
{
    m_request->cancel();
}

void AnnotationsRemoveBatch::start()
{
    const Pointer keep(this);
    for (const QString &uuid : qAsConst(m_uuids)) {
        // Entered before the call, so that an answer given inside deleteAnnotation() already finds
        // its uuid waiting.
        m_inFlight.append(uuid);
        const QExplicitlySharedDataPointer<NetworkIdTracker> tracker
                = NetworkIdTracker::create(uuid, nullptr);
        m_trackers.append(tracker);
        m_request->setOriginatingObject(tracker.data());
        m_request->deleteAnnotation(uuid);
        m_request->clearOriginatingObjectLock();
    }
    // Cleared only after the loop: checkIfCompleted() holds back while m_uuids has entries, so an
    // early answer cannot complete the batch before the last delete is sent.
    m_uuids.clear();
    // Nothing to send completes at once.
    checkIfCompleted();
}

QString AnnotationsRemoveBatch::takeDeliveredUuid()
{
    const auto *tracker = qobject_cast<NetworkIdTracker *>(m_request->originatingObject());
    if (!tracker || !m_inFlight.contains(tracker->id()))
        return QString();
    // If a uuid is listed twice and both calls are out, the first answer clears both entries and
    // the second is dropped.
    m_inFlight.removeAll(tracker->id());
    return tracker->id();
}

void AnnotationsRemoveBatch::onRemoveAnnotationSuccessInternal()
{
    // A listener of the signals below may let go of the batch; this reference keeps it alive to
    // the end of the method.
    const Pointer keep(this);
    const QString uuid = takeDeliveredUuid();
    if (uuid.isNull())
        return;
    m_succeeded.append(uuid);
    emit removeSucceeded(uuid);
    checkIfCompleted();
}

void AnnotationsRemoveBatch::onRemoveAnnotationFailedInternal(const ApiError &error)
{
    const Pointer keep(this);
    const QString uuid = takeDeliveredUuid();
    if (uuid.isNull())
        return;
    m_failed.insert(uuid, error);
    emit removeFailed(uuid, error);
    checkIfCompleted();
}

void AnnotationsRemoveBatch::checkIfCompleted()
{
    // The isFinished() test keeps batchCompleted from being emitted a second time, or after
    // cancel().
    if (isFinished() || !m_uuids.isEmpty() || !m_inFlight.isEmpty())
        return;
    emit batchCompleted(m_succeeded, m_failed);
    finish();
}

void AnnotationsRemoveBatch::cancel()
{
    m_request->cancel();
    finish();
}

#include "moc_AnnotationsRemoveBatch.cpp"
