/*
 * Tracks the annotations of the open synced library and carries their changes to the local tables
 * and to the server. A change of library cancels what runs, clears the held records and reads the
 * notes and highlights anew; from then on the annotations' own signals drive local saves and
 * removals. Single server calls share m_request and find their uuid again through a tracker, while
 * lists of uuids and group listings run as batches held in m_batches. A completed listing waits in
 * m_receivedTokens until saveSyncTokens() is called, which has to follow the merge.
 */
#include "services/annotations/AnnotationsService.h"

#include <memory>

#include "data/AnnotationMapper.h"
#include "data/Group.h"
#include "data/RemoteDataStore.h"
#include "data/SyncTokenMapper.h"
#include "localData/PdfHighlight.h"
#include "localData/PdfNote.h"
#include "remote/OApiRequestAnnotations.h"
#include "remote/OpenApiConversionUtils.h"
#include "services/annotations/AnnotationsCreateBatch.h"
#include "services/annotations/AnnotationsDeletedPageBatch.h"
#include "services/annotations/AnnotationsModifiedPageBatch.h"
#include "services/annotations/AnnotationsRemoveBatch.h"
#include "services/database/IDatabaseService.h"
#include "shared/log/ApplicationLog.h"
#include "shared/sqlite/SqlTransaction.h"

namespace {

// The one slot that instance() reads and setOverwritten() changes; it is null until a substitute
// is set.
AnnotationsService::Pointer &annotationsServiceOverride()
{
    static AnnotationsService::Pointer substitute;
    return substitute;
}

// The synced library store when that is the one open; null otherwise.
RemoteDataStore *syncedStore()
{
    const IDatabaseService::Pointer holder = IDatabaseService::instance();
    return holder ? qobject_cast<RemoteDataStore *>(holder->dataStore().data()) : nullptr;
}

// The annotation tables of the library open in the holder; null, and one
// line in the log saying what was not written, while no library is open.
std::unique_ptr<AnnotationMapper> currentAnnotationMapper(const char *what, const QString &uuid)
{
    const IDatabaseService::Pointer holder = IDatabaseService::instance();
    if (!holder || !holder->database()) {
        LOG << "No library is open: the" << what << "of annotation" << uuid << "is not saved";
        return {};
    }
    // Made anew for each call, so that a change delivered late is written through the library open
    // now and not through one closed in the meantime.
    return std::make_unique<AnnotationMapper>(holder->database(), holder->errorHandler());
}

} // namespace

AnnotationsService::Pointer AnnotationsService::instance()
{
    // Built on the first call even when a substitute is set, because the static is initialised
    // before the override is looked at. Its constructor connects to the database service, which
    // therefore has to exist by then.
    static const Pointer s_instance(new AnnotationsService);
    if (annotationsServiceOverride())
        return annotationsServiceOverride();
    return s_instance;
}

void AnnotationsService::setOverwritten(Pointer substitute)
{
    // After the swap the parameter holds the former substitute and releases it when the call is
    // over, with the slot already changed. Passing null brings the service's own instance back.
    substitute.swap(annotationsServiceOverride());
}

AnnotationsService::AnnotationsService()
    : m_request(new OApiRequestAnnotations)
{
    // Queued connections copy their arguments into an event, and Qt can do so only for types it
    // knows by these names.
    qRegisterMetaType<RemoteAnnotation>("RemoteAnnotation");
    qRegisterMetaType<QList<RemoteAnnotation>>("QList<RemoteAnnotation>");
    qRegisterMetaType<QList<OApiAnnotationResult>>("QList<OApiAnnotationResult>");
    qRegisterMetaType<QHash<QString, RemoteAnnotation>>("QHash<QString,RemoteAnnotation>");
    qRegisterMetaType<QHash<QString, ApiError>>("QHash<QString,ApiError>");
    qRegisterMetaType<QList<QString>>("QList<QString>");

    // Followed queued, but the queued call carries no library: one that held
    // it would keep a closed library open until delivered, and one still
    // queued when the application ends would close it while Qt holds the
    // lock of the queue its closing posts to.
    connect(IDatabaseService::instance().data(), &IDatabaseService::dataStoreChanged, this,
            [this] {
                // onDataStoreChanged() asks the holder again when it runs. If library A and then B
                // are opened before the event loop turns, both calls load B.
                QMetaObject::invokeMethod(this, &AnnotationsService::onDataStoreChanged,
                                          Qt::QueuedConnection);
            },
            Qt::DirectConnection);

    // The handlers ask the request which tracker the answer at hand belongs to, so they are
    // connected directly; by the time a queued call ran, another answer could be the current one.
    OApiRequestAnnotations *request = m_request.data();
    connect(request, &OApiRequestAnnotations::createAnnotationResult, this,
            &AnnotationsService::createAnnotationOnServerResultInternal, Qt::DirectConnection);
    connect(request, &OApiRequestAnnotations::createAnnotationFailed, this,
            &AnnotationsService::createAnnotationOnServerFailedInternal, Qt::DirectConnection);
    connect(request, &OApiRequestAnnotations::updateAnnotationResult, this,
            &AnnotationsService::modifyAnnotationOnServerResultInternal, Qt::DirectConnection);
    connect(request, &OApiRequestAnnotations::updateAnnotationFailed, this,
            &AnnotationsService::modifyAnnotationOnServerFailedInternal, Qt::DirectConnection);
    connect(request, &OApiRequestAnnotations::deleteAnnotationResult, this,
            &AnnotationsService::removeAnnotationOnServerResultInternal, Qt::DirectConnection);
    connect(request, &OApiRequestAnnotations::deleteAnnotationFailed, this,
            &AnnotationsService::removeAnnotationOnServerFailedInternal, Qt::DirectConnection);
}

AnnotationsService::~AnnotationsService()
{
    cancel();
}

void AnnotationsService::sync() { }

// Stops the batches as well as the single calls. It runs on each change of library and on
// destruction too, and emits syncCancelled even if nothing was under way.
void AnnotationsService::cancel()
{
    // A copy, so that the loop does not depend on m_batches staying unchanged. The cancelled
    // batches leave the list later, through the queued onBatchFinished().
    const QList<ServiceBatch::Pointer> batches = m_batches;
    for (const ServiceBatch::Pointer &batch : batches)
        batch->cancel();
    m_request->cancel();
    emit syncCancelled();
}

// Local side

void AnnotationsService::onDataStoreChanged()
{
    // A closed library lets go too: its listings and tokens held here keep
    // statements of its connection.
    const IDatabaseService::Pointer holder = IDatabaseService::instance();
    // Without an open store a null database is passed on, which makes onDatabaseChanged() clear
    // what is held and stop there.
    onDatabaseChanged(holder->dataStore() ? holder->database() : SqliteDatabase::Pointer());
}

// The record must have an annotation, which both callers check first. A removal is followed
// directly, so the local data goes while the remover is still at work; a change is followed queued
// and is written once control is back in the event loop.
void AnnotationsService::track(const QString &uuid, const RemoteAnnotation &record)
{
    Annotation *annotation = record.annotation.data();
    connect(annotation, &Annotation::annotationModified, this,
            &AnnotationsService::onAnnotationModified, Qt::QueuedConnection);
    connect(annotation, &Annotation::annotationRemoved, this,
            &AnnotationsService::onAnnotationRemoved, Qt::DirectConnection);
    m_annotations.insert(uuid, record);
}

void AnnotationsService::onDatabaseChanged(const SqliteDatabase::Pointer &newDatabase)
{
    // Comes first, so that batches working for the former library are stopped before the records
    // they ask this service for are cleared.
    cancel();
    m_annotations.clear();
    // Tokens not yet saved go with their listings, so a later sync of that library lists the same
    // changes again.
    m_receivedTokens.clear();
    if (!newDatabase)
        return;
    // Only the synced library's annotations have a server side.
    if (!syncedStore()) {
        LOG << "Annotations are not synced: the open library is not the synced library store";
        return;
    }
    AnnotationMapper mapper(newDatabase, IDatabaseService::instance()->errorHandler());

    QHash<QString, PdfNote::Pointer> notes;
    // Has to run before the records are made: it is also handed m_documentIds, where
    // getRemoteAnnotationFromAnnotation() looks up each note's document.
    mapper.fetchAllNotes(&m_documentIds, &notes);
    QHash<QString, RemoteEnums::RemoteStatusType> statuses;
    QHash<QString, quint64> revisions;
    mapper.fetchSyncInfo(Annotation::NoteType, &statuses, &revisions);
    for (const PdfNote::Pointer &note : qAsConst(notes)) {
        // A note with no stored revision gets 0. A record that comes back without an annotation
        // means that its document was not found, and the note is then neither held nor followed.
        const RemoteAnnotation record
                = getRemoteAnnotationFromAnnotation(note, revisions.value(note->uuid(), 0));
        if (record.annotation)
            track(note->uuid(), record);
    }

    QHash<QString, PdfHighlight::Pointer> highlights;
    mapper.fetchAllHighlights(&m_documentIds, &highlights);
    // Emptied before they are used again, so that no entry of a note is carried into the lookups
    // for highlights.
    statuses.clear();
    revisions.clear();
    mapper.fetchSyncInfo(Annotation::HighlightType, &statuses, &revisions);
    for (const PdfHighlight::Pointer &highlight : qAsConst(highlights)) {
        const RemoteAnnotation record = getRemoteAnnotationFromAnnotation(
                highlight, revisions.value(highlight->uuid(), 0));
        if (record.annotation)
            track(highlight->uuid(), record);
    }
}

RemoteAnnotation
AnnotationsService::getRemoteAnnotationFromAnnotation(Annotation::Pointer annotation,
                                                      quint64 revision)
{
    RemoteAnnotation record;
    record.annotation = annotation;
    record.revision = revision;
    // An annotation without an entry gets document id 0. If the store finds no document for the
    // id, or no synced store is open, the caller receives an empty record and can tell it by the
    // null annotation.
    const int documentId = m_documentIds.value(annotation->uuid(), 0);
    RemoteDataStore *store = syncedStore();
    const Document::Pointer document
            = store ? store->documentFromId(documentId) : Document::Pointer();
    if (!document) {
        LOG << "Unable to sync annotation" << annotation->uuid() << "linked document" << documentId
            << "not found";
        return RemoteAnnotation();
    }
    if (const Group *group = document->group())
        record.groupUuid = group->remoteUuid();
    // The store cannot be null here: without one, document would be null and the method would have
    // returned above.
    record.documentRemoteId = store->remoteUuidFromDocument(document);
    return record;
}

// Starts to follow a new annotation and announces it, but writes nothing to the library itself.
// The checks all come before track(), so a refused annotation is neither held nor announced.
void AnnotationsService::onAnnotationCreated(const Annotation::Pointer &annotation,
                                             const Document::Pointer &document)
{
    if (!annotation || !document)
        return;
    const QString uuid = annotation->uuid();
    // Tracking the same annotation again would connect its signals a second time, and each change
    // would then be handled twice.
    if (m_annotations.contains(uuid)) {
        qWarning("Tried to add an annotation which is already in the store");
        return;
    }
    if (!document->isSaved()) {
        LOG << "ASSERT: (document->isSaved())";
        return;
    }
    if (annotation->fileHash().isEmpty()) {
        qWarning("Tried to add an annotation without a fileHash");
        return;
    }
    const Group *group = document->group();
    RemoteAnnotation record;
    record.annotation = annotation;
    // A document outside every group keeps the unset group uuid, as the
    // records read from the library do.
    if (group)
        record.groupUuid = group->remoteUuid();
    // In a group, a frozen or read-only group is enough to refuse the annotation, whatever its own
    // flag says. Outside a group only the annotation's own flag counts.
    if ((group && (group->isFrozen() || group->isReadOnly())) || annotation->isReadOnly()) {
        LOG << "Unable to sync annotation" << uuid
            << "user does not have permission to modify annotation";
        return;
    }
    track(uuid, record);
    emit annotationCreated(uuid);
}

void AnnotationsService::onAnnotationModified(const Annotation::Pointer &annotation)
{
    if (!annotation)
        return;
    const QString uuid = annotation->uuid();
    const auto it = m_annotations.find(uuid);
    // The signal arrives queued, so the annotation may have been removed or the library changed
    // since it was sent; an unknown uuid is simply ignored.
    if (it == m_annotations.end() || annotation->isUnlinked())
        return;
    const std::unique_ptr<AnnotationMapper> mapper = currentAnnotationMapper("change", uuid);
    if (!mapper)
        return;
    // Only the annotation is replaced. The group, document and revision in the record stay as they
    // were when tracking began.
    it->annotation = annotation;
    // saveUpdatedNote() serves highlights as well as notes. Another type is not written, but
    // annotationModified is still emitted for it.
    if (annotation->type() == Annotation::HighlightType
        || annotation->type() == Annotation::NoteType)
        mapper->saveUpdatedNote(annotation);
    emit annotationModified(uuid);
}

void AnnotationsService::onAnnotationRemoved(const Annotation::Pointer &annotation)
{
    if (!annotation)
        return;
    const QString uuid = annotation->uuid();
    if (!m_annotations.contains(uuid)) {
        LOG << QStringLiteral("Failed to find annotation (id: %1) for removal.").arg(uuid);
        return;
    }
    const std::unique_ptr<AnnotationMapper> mapper = currentAnnotationMapper("removal", uuid);
    if (!mapper)
        return;
    // Lives until the method returns, so it also spans what directly connected listeners of
    // annotationRemoved do.
    SqlTransaction transaction(IDatabaseService::instance()->database());
    // Changes queued earlier are still delivered after the disconnect; onAnnotationModified()
    // drops them because the uuid is gone from m_annotations by then.
    disconnect(annotation.data(), &Annotation::annotationModified, this,
               &AnnotationsService::onAnnotationModified);
    disconnect(annotation.data(), &Annotation::annotationRemoved, this,
               &AnnotationsService::onAnnotationRemoved);
    mapper->removeLocalData(uuid);
    // The parameter may refer to the pointer inside this very record, as it does when a delete was
    // answered with 404. It must not be used below this line; uuid is a copy and stays valid.
    m_annotations.remove(uuid);
    emit annotationRemoved(uuid);
}

void AnnotationsService::onDocumentRemoved(const Document::Pointer &document)
{
    RemoteDataStore *store = syncedStore();
    if (!store || !document)
        return;
    const QString remoteId = store->remoteUuidFromDocument(document);
    // An empty id would equal that of each record whose own document id is unset, and annotations
    // of other documents would be removed.
    if (remoteId.isEmpty())
        return;
    // A copy to walk over, because onAnnotationRemoved() takes records out of m_annotations while
    // the loop runs.
    const QHash<QString, RemoteAnnotation> tracked = m_annotations;
    for (const RemoteAnnotation &record : tracked) {
        if (record.documentRemoteId != remoteId)
            continue;
        if (record.annotation)
            onAnnotationRemoved(record.annotation);
        else
            LOG << "Unable to sync annotation. Invalid annotation.";
    }
}

// The answer is emitted before this method returns, so a caller has to be connected beforehand.
void AnnotationsService::getAnnotation(const QString &uuid)
{
    const auto it = m_annotations.constFind(uuid);
    if (it != m_annotations.constEnd())
        emit getAnnotationResult(uuid, *it);
    else
        emit getAnnotationFailed(uuid);
}

// Server side

QExplicitlySharedDataPointer<NetworkIdTracker> AnnotationsService::sendTagged(const QString &uuid)
{
    const QExplicitlySharedDataPointer<NetworkIdTracker> tracker
            = NetworkIdTracker::create(uuid, nullptr);
    // The list keeps the tracker alive until its answer comes, since the request is given only a
    // bare pointer and the callers here ignore the returned one.
    m_trackers.append(tracker);
    m_request->setOriginatingObject(tracker.data());
    return tracker;
}

QExplicitlySharedDataPointer<NetworkIdTracker> AnnotationsService::takeDeliveredTracker()
{
    auto *tracker = qobject_cast<NetworkIdTracker *>(m_request->originatingObject());
    if (!tracker)
        return {};
    // Taken before the entry leaves m_trackers, which may hold the last other reference; the
    // caller can then still read the id.
    const QExplicitlySharedDataPointer<NetworkIdTracker> held(tracker);
    m_trackers.removeAll(held);
    return held;
}

void AnnotationsService::createAnnotationOnServer(const RemoteAnnotation &annotation)
{
    if (!annotation.annotation)
        return;
    const OApiAnnotationResult body
            = OpenApiConversionUtils::createOApiAnnotationResultFromRemoteAnnotation(annotation);
    // Tagging comes directly before the request's call and clearing directly after it, so that a
    // later call does not go out under this uuid.
    sendTagged(annotation.annotation->uuid());
    m_request->createAnnotation(body);
    m_request->clearOriginatingObjectLock();
}

void AnnotationsService::modifyAnnotationOnServer(const RemoteAnnotation &annotation)
{
    if (!annotation.annotation)
        return;
    const OApiAnnotationUpdate update
            = OpenApiConversionUtils::createOApiAnnotationUpdateFromRemoteAnnotation(annotation);
    const QString uuid = annotation.annotation->uuid();
    sendTagged(uuid);
    m_request->updateAnnotation(update, uuid);
    m_request->clearOriginatingObjectLock();
}

// Works on the server side alone: the tracked record stays, unless the answer is a 404, which
// removes it locally as well.
void AnnotationsService::removeAnnotationOnServer(const RemoteAnnotation &annotation)
{
    if (!annotation.annotation)
        return;
    const QString uuid = annotation.annotation->uuid();
    sendTagged(uuid);
    m_request->deleteAnnotation(uuid);
    m_request->clearOriginatingObjectLock();
}

void AnnotationsService::createAnnotationOnServerResultInternal(
        const OApiAnnotationResult &annotation)
{
    const QExplicitlySharedDataPointer<NetworkIdTracker> tracker = takeDeliveredTracker();
    if (!tracker)
        return;
    RemoteAnnotation record
            = OpenApiConversionUtils::createRemoteAnnotationFromOApiAnnotationResult(annotation);
    // The record is built from the server's answer. sentUuid keeps the uuid the create was sent
    // under, so a listener can pair the two should the server's id differ.
    record.sentUuid = tracker->id();
    emit createAnnotationOnServerResult(tracker->id(), record);
}

void AnnotationsService::createAnnotationOnServerFailedInternal(const ApiError &error)
{
    // The pointer declared in the condition lives until the emit is over, so the tracker outlasts
    // the direct listeners.
    if (const QExplicitlySharedDataPointer<NetworkIdTracker> tracker = takeDeliveredTracker())
        emit createAnnotationOnServerFailed(tracker->id(), error);
}

void AnnotationsService::modifyAnnotationOnServerResultInternal(
        const OApiAnnotationResult &annotation)
{
    if (const QExplicitlySharedDataPointer<NetworkIdTracker> tracker = takeDeliveredTracker())
        emit modifyAnnotationOnServerResult(
                tracker->id(),
                OpenApiConversionUtils::createRemoteAnnotationFromOApiAnnotationResult(annotation));
}

void AnnotationsService::modifyAnnotationOnServerFailedInternal(const ApiError &error)
{
    if (const QExplicitlySharedDataPointer<NetworkIdTracker> tracker = takeDeliveredTracker())
        emit modifyAnnotationOnServerFailed(tracker->id(), error);
}

void AnnotationsService::removeAnnotationOnServerResultInternal()
{
    if (const QExplicitlySharedDataPointer<NetworkIdTracker> tracker = takeDeliveredTracker())
        emit removeAnnotationOnServerResult(tracker->id());
}

void AnnotationsService::removeAnnotationOnServerFailedInternal(const ApiError &error)
{
    const QExplicitlySharedDataPointer<NetworkIdTracker> tracker = takeDeliveredTracker();
    if (!tracker)
        return;
    const QString uuid = tracker->id();
    const Option<int> status = error.httpStatus();
    // An error without an HTTP status, such as no answer at all, counts as a failure, and so does
    // a status like 500. Only 404 goes on to the lines below.
    if (!status.hasValue() || status.value() != 404) {
        emit removeAnnotationOnServerFailed(uuid, error);
        return;
    }
    // Gone on the server: a tracked annotation goes locally too, and the
    // caller, which waits for one answer per delete, hears a success.
    const auto it = m_annotations.constFind(uuid);
    // A uuid that is not tracked skips the local removal and is still reported as a success.
    if (it != m_annotations.constEnd() && it->annotation)
        onAnnotationRemoved(it->annotation);
    emit removeAnnotationOnServerResult(uuid);
}

// Has to be called before the batch's start(): a batch with nothing to send finishes inside it.
// From here m_batches keeps the batch alive, as the callers' own pointers end with their methods.
// The connection is queued so that the batch is not released from within its own finish().
void AnnotationsService::holdBatch(const ServiceBatch::Pointer &batch)
{
    connect(batch.data(), &ServiceBatch::finished, this, &AnnotationsService::onBatchFinished,
            Qt::QueuedConnection);
    m_batches.append(batch);
}

void AnnotationsService::getAnnotationsOnServerForGroup(const QString &groupUuid)
{
    const IDatabaseService::Pointer holder = IDatabaseService::instance();
    // The listing keeps a token mapper made for the library open now, so its token is later
    // written to the library it was started for.
    const AnnotationsPageBatch::Pointer batch = AnnotationsModifiedPageBatch::create(
            groupUuid, SyncTokenMapper::create(holder->database(), holder->errorHandler()),
            AnnotationsPageBatch::ANNOTATIONS_PAGE_BATCH_LIMIT, nullptr);
    startPageBatch(batch, &AnnotationsService::getAnnotationsOnServerForGroupResultInternal,
                   &AnnotationsService::getAnnotationsOnServerForGroupFailed);
}

void AnnotationsService::getAnnotationsDeletedOnServerForGroup(const QString &groupUuid)
{
    const IDatabaseService::Pointer holder = IDatabaseService::instance();
    const AnnotationsPageBatch::Pointer batch = AnnotationsDeletedPageBatch::create(
            groupUuid, SyncTokenMapper::create(holder->database(), holder->errorHandler()),
            AnnotationsPageBatch::ANNOTATIONS_PAGE_BATCH_LIMIT, nullptr);
    startPageBatch(batch, &AnnotationsService::getAnnotationsDeletedOnServerForGroupResultInternal,
                   &AnnotationsService::getAnnotationsDeletedOnServerForGroupFailed);
}

// The common part of both listings. The result method turns the found annotations into what the
// listeners get, records or ids, while a failure is passed on as it is.
void AnnotationsService::startPageBatch(const AnnotationsPageBatch::Pointer &batch,
                                        PageResult result, PageFailure failure)
{
    // The lambda captures a bare pointer, since a counted one inside the batch's own connection
    // would keep the batch alive for good. It is still valid when the lambda runs: completion is
    // emitted before the batch finishes and both are queued to this object in that order, so
    // m_batches lets go afterwards.
    AnnotationsPageBatch *listing = batch.data();
    // The listing's token is kept for the engine, which saves it only once
    // the annotations are merged.
    connect(
            listing, &AnnotationsPageBatch::batchCompleted, this,
            [this, listing, result](const QString &groupUuid,
                                    const QList<OApiAnnotationResult> &found) {
                // Stored before the result goes out, so that a directly connected listener can
                // call saveSyncTokens() at once.
                holdReceivedToken(listing);
                (this->*result)(groupUuid, found);
            },
            Qt::QueuedConnection);
    // A failed page does not finish the listing, which then stays in m_batches until cancel().
    connect(listing, &AnnotationsPageBatch::pageFailed, this, failure, Qt::QueuedConnection);
    holdBatch(ServiceBatch::Pointer(listing));
    batch->start();
}

void AnnotationsService::getAnnotationsOnServerForGroupResultInternal(
        const QString &groupUuid, const QList<OApiAnnotationResult> &annotations)
{
    QList<RemoteAnnotation> records;
    for (const OApiAnnotationResult &annotation : annotations) {
        const QString type = annotation.type();
        // Annotations of other types are left out of the result, yet the listing's token moves
        // past them as well.
        if (type == QLatin1String("highlight") || type == QLatin1String("sticky_note"))
            records.append(OpenApiConversionUtils::createRemoteAnnotationFromOApiAnnotationResult(
                    annotation));
    }
    emit getAnnotationsOnServerForGroupResult(groupUuid, records);
}

void AnnotationsService::getAnnotationsDeletedOnServerForGroupResultInternal(
        const QString &groupUuid, const QList<OApiAnnotationResult> &annotations)
{
    QList<QString> ids;
    // The type is not looked at, so ids of annotations that the listing of changes leaves out can
    // be among these.
    for (const OApiAnnotationResult &annotation : annotations)
        ids.append(annotation.id());
    emit getAnnotationsDeletedOnServerForGroupResult(groupUuid, ids);
}

void AnnotationsService::holdReceivedToken(AnnotationsPageBatch *listing)
{
    // Keyed by token type and group: a newer listing of the same kind replaces the one waiting,
    // and its token with it.
    m_receivedTokens.insert({listing->getTokenType(), listing->groupUuid()},
                            AnnotationsPageBatch::Pointer(listing));
}

void AnnotationsService::saveSyncTokens(SyncTokenMapper::TokenType type,
                                        const QStringList &groupUuids)
{
    for (const QString &groupUuid : groupUuids) {
        // take() removes the listing while returning it, so its token is saved once at most. A
        // group with no listing waiting gives null and is passed over.
        const AnnotationsPageBatch::Pointer listing = m_receivedTokens.take({type, groupUuid});
        if (listing)
            listing->saveSyncToken();
    }
}

void AnnotationsService::createAnnotationsOnServer(const QList<QString> &uuids)
{
    const IDatabaseService::Pointer holder = IDatabaseService::instance();
    const AnnotationsCreateBatch::Pointer batch = AnnotationsCreateBatch::create(
            uuids, SyncTokenMapper::create(holder->database(), holder->errorHandler()), nullptr);
    connect(batch.data(), &AnnotationsCreateBatch::batchCompleted, this,
            &AnnotationsService::createAnnotationsOnServerResult, Qt::QueuedConnection);
    holdBatch(ServiceBatch::Pointer(batch.data()));
    batch->start();
}

void AnnotationsService::removeAnnotationsOnServer(const QList<QString> &uuids)
{
    const IDatabaseService::Pointer holder = IDatabaseService::instance();
    const AnnotationsRemoveBatch::Pointer batch = AnnotationsRemoveBatch::create(
            uuids, SyncTokenMapper::create(holder->database(), holder->errorHandler()), nullptr);
    // An empty list completes inside start(), but through the queued connection the result still
    // arrives only after this method has returned.
    connect(batch.data(), &AnnotationsRemoveBatch::batchCompleted, this,
            &AnnotationsService::removeAnnotationsOnServerResult, Qt::QueuedConnection);
    holdBatch(ServiceBatch::Pointer(batch.data()));
    batch->start();
}

void AnnotationsService::onBatchFinished(const ServiceBatch::Pointer &batchCompleted)
{
    // Cancelled batches come here too, since cancel() also finishes them. This may drop the last
    // held reference; the copy carried by the queued call keeps the batch until the slot is done.
    m_batches.removeAll(batchCompleted);
}

#include "moc_AnnotationsService.cpp"
