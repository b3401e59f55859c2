/*
 * Tracks a status and a revision per annotation, in m_syncData and through the mapper in the
 * database, and reconciles them with a server in five steps. A step enters its requests in
 * m_pendingRequests, sends them and takes the answers until checkIfDone() finds it complete and
 * reports it to the driver. Changes listed by the server are gathered from the groups and merged
 * together, while upload answers are settled one by one. A creation whose answer is lost may still
 * have been made, so it is marked with a fingerprint before it leaves and held back until a
 * listing settles it.
 */
#include "data/sync/AnnotationSyncEngine.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <utility>

#include "data/AnnotationMapper.h"
#include "data/AnnotationService.h"
#include "data/ExternalLibraryGroup.h"
#include "data/Group.h"
#include "data/RemoteDataStore.h"
#include "data/SyncTokenMapper.h"
#include "data/sync/AnnotationSyncConflictResolver.h"
#include "data/sync/SyncDriver.h"
#include "data/sync/SyncEngineAction.h"
#include "data/sync/SyncError.h"
#include "localData/PdfNote.h"
#include "services/annotations/AnnotationsService.h"
#include "shared/log/ApplicationLog.h"
#include "shared/sqlite/SqlTransaction.h"

namespace {

// Each answer handler is connected once, whatever the number of steps run.
const Qt::ConnectionType annotationAnswerQueuedOnce
        = Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection);

bool annotationErrorHasStatus(const ApiError &error, int status)
{
    return error.networkError().httpStatus() == status;
}

// The revision a creation keeps once the server refused it for good (its
// document is gone there): neither 0 ("not sent") nor a place fingerprint,
// which stays below 2^62.
const quint64 annotationCreationRefused = quint64(1) << 62;

// The server answered that it has no such document (any more): sending the
// same creation again can only be refused again.
bool annotationCreationRefusedForGood(const ApiError &error)
{
    // Another failure, such as a timeout or a 500, leaves open whether the server made the
    // annotation, so it is handled as doubt and not as a refusal.
    return annotationErrorHasStatus(error, 404) || annotationErrorHasStatus(error, 410);
}

// A creation that went out and may have been made: its record holds the
// fingerprint of the place it was sent with.
bool annotationCreationSent(const AnnotationSyncEngine::SyncData &data)
{
    // A created record has no server revision yet, so the field holds the state of its sending: 0
    // is not sent, 1 to 2^62 - 1 is the fingerprint of one sent, 2^62 is refused.
    return data.status == RemoteEnums::ObjectCreated && data.revision != 0
            && data.revision != annotationCreationRefused;
}

} // namespace

AnnotationSyncEngine::AnnotationSyncEngine(AnnotationMapper *mapper,
                                           QExplicitlySharedDataPointer<SyncTokenMapper> tokens,
                                           RemoteDataStore *store, QObject *parent)
    : QObject(parent)
    , m_annotationMapper(mapper)
    , m_remoteDataStore(store)
    , m_getAnnotationsAction(
              new SyncEngineAction(this, nullptr, this, SynchronizeJob::GetAnnotations))
    , m_unlinkAnnotationsAction(
              new SyncEngineAction(this, nullptr, this, SynchronizeJob::UnlinkAnnotations))
    , m_createAnnotationsAction(
              new SyncEngineAction(this, nullptr, this, SynchronizeJob::CreateAnnotations))
    , m_updateAnnotationsAction(
              new SyncEngineAction(this, nullptr, this, SynchronizeJob::UpdateAnnotations))
    , m_getRemovedAnnotationsAction(
              new SyncEngineAction(this, nullptr, this, SynchronizeJob::GetRemovedAnnotations))
    , m_syncTokenMapper(tokens)
{
    // A queued connection stores its arguments in an event and needs their types registered under
    // these names; without that, Qt would not deliver the queued answers.
    qRegisterMetaType<ApiError>("ApiError");
    qRegisterMetaType<RemoteAnnotation>("RemoteAnnotation");
    qRegisterMetaType<QList<RemoteAnnotation>>("QList<RemoteAnnotation>");
    qRegisterMetaType<QList<QString>>("QList<QString>");
    qRegisterMetaType<StickyNoteConflictResolver *>("StickyNoteConflictResolver*");
    // Loaded before anything can be notified or sent, or notifyAdded() would take an annotation
    // already on record for a new creation.
    loadSyncStatus();
    // Direct, so that onSyncCancelled() runs inside the emit and the creations on their way are
    // marked as doubtful before the canceller goes on.
    connect(AnnotationsService::instance().data(), &SyncService::syncCancelled, this,
            &AnnotationSyncEngine::onSyncCancelled, Qt::DirectConnection);
}

AnnotationSyncEngine::~AnnotationSyncEngine() = default;

// Steps and driver

QHash<SynchronizeJob::Action, SyncAction *> AnnotationSyncEngine::syncActionQueue() const
{
    return {{SynchronizeJob::GetAnnotations, m_getAnnotationsAction},
            {SynchronizeJob::UnlinkAnnotations, m_unlinkAnnotationsAction},
            {SynchronizeJob::CreateAnnotations, m_createAnnotationsAction},
            {SynchronizeJob::UpdateAnnotations, m_updateAnnotationsAction},
            {SynchronizeJob::GetRemovedAnnotations, m_getRemovedAnnotationsAction}};
}

SyncAction *AnnotationSyncEngine::stepAction(SynchronizeJob::Action action) const
{
    // An action outside the five steps gives a null pointer, the default value of the hash.
    return syncActionQueue().value(action);
}

// Starts a step and does not wait for its answers. The end is reported through actionDone(), which
// for an upload step with nothing to send happens before this returns.
void AnnotationSyncEngine::performAction(const SynchronizeJob::Action &action)
{
    switch (action) {
    case SynchronizeJob::GetAnnotations:
        getAllAnnotations();
        break;
    case SynchronizeJob::UnlinkAnnotations:
        unlink();
        break;
    case SynchronizeJob::CreateAnnotations:
        create();
        break;
    case SynchronizeJob::UpdateAnnotations:
        update();
        break;
    case SynchronizeJob::GetRemovedAnnotations:
        getAllDeletedAnnotations();
        break;
    default:
        break;
    }
}

// The old driver is disconnected before the pointer is replaced, so that its later destruction
// does not reach the engine. The new one is watched in the same way, which keeps m_syncDriver from
// dangling when the driver goes first.
void AnnotationSyncEngine::setSyncDriver(SyncDriver *driver)
{
    if (m_syncDriver)
        disconnect(m_syncDriver, &QObject::destroyed, this, &AnnotationSyncEngine::clearSyncDriver);
    m_syncDriver = driver;
    if (m_syncDriver)
        connect(m_syncDriver, &QObject::destroyed, this, &AnnotationSyncEngine::clearSyncDriver);
}

void AnnotationSyncEngine::clearSyncDriver()
{
    // Only the destruction of the current driver clears the pointer. Called directly and not by a
    // signal, sender() is null and the driver stays set.
    if (!m_syncDriver || sender() != m_syncDriver)
        return;
    disconnect(m_syncDriver, &QObject::destroyed, this, &AnnotationSyncEngine::clearSyncDriver);
    m_syncDriver = nullptr;
}

void AnnotationSyncEngine::actionDone(SyncAction *action)
{
    if (m_syncDriver)
        m_syncDriver->actionDone(action);
}

void AnnotationSyncEngine::actionFailed(SyncAction *action, const ApiError &error)
{
    if (m_syncDriver)
        m_syncDriver->actionFailed(action, error);
}

void AnnotationSyncEngine::progressChanged(int processed, int total)
{
    if (m_syncDriver)
        m_syncDriver->progress(processed, total);
}

// The doubt is recorded before the steps are reported done. The driver may act on that report, and
// a creation neither in flight nor in doubt would be free to be sent a second time. All five steps
// are reported, running or not, because the engine does not keep which one is active.
void AnnotationSyncEngine::onSyncCancelled()
{
    // Their requests are dropped, perhaps after the server acted on them.
    for (const QString &uuid : std::exchange(m_creationsInFlight, {}))
        doubtCreation(uuid);
    const QHash<SynchronizeJob::Action, SyncAction *> actions = syncActionQueue();
    for (SyncAction *action : actions)
        actionDone(action);
}

// Records

void AnnotationSyncEngine::loadSyncStatus()
{
    loadSyncStatus(Annotation::HighlightType);
    loadSyncStatus(Annotation::NoteType);
}

void AnnotationSyncEngine::loadSyncStatus(Annotation::Type type)
{
    QHash<QString, RemoteEnums::RemoteStatusType> statuses;
    QHash<QString, quint64> revisions;
    m_annotationMapper->fetchSyncInfo(type, &statuses, &revisions);
    for (auto it = statuses.cbegin(); it != statuses.cend(); ++it) {
        // A uuid without a revision reads as 0 here, which for a creation means that it was not
        // sent.
        const SyncData data {it.value(), revisions.value(it.key())};
        m_syncData.insert(it.key(), data);
        // A creation that went out before the last run ended unanswered.
        if (annotationCreationSent(data))
            m_creationsInDoubt.insert(it.key());
    }
}

// A record waiting as ObjectRemoved counts as synced too, since the server has known it. An
// unknown uuid does not.
bool AnnotationSyncEngine::isSynced(const QString &uuid) const
{
    const auto it = m_syncData.constFind(uuid);
    return it != m_syncData.constEnd() && it->status != RemoteEnums::ObjectCreated;
}

AnnotationSyncEngine::SyncData AnnotationSyncEngine::syncData(const QString &uuid) const
{
    // An unknown uuid gives a default SyncData and, unlike m_syncData[uuid], leaves no record
    // behind.
    return m_syncData.value(uuid);
}

QSet<QString> AnnotationSyncEngine::getAllLocalIds() const
{
    QSet<QString> uuids;
    for (auto it = m_syncData.cbegin(); it != m_syncData.cend(); ++it)
        uuids.insert(it.key());
    return uuids;
}

// Writes what m_syncData holds for the uuid, so a change has to be made there before this is
// called.
void AnnotationSyncEngine::saveSyncData(const QString &uuid, Annotation::Type type)
{
    const SyncData data = m_syncData.value(uuid);
    m_annotationMapper->saveSyncInfo(uuid, type, data.status, data.revision);
}

// Record, doubt and row go together. If the doubt stayed, settleCreationsInDoubt() could take up a
// uuid that has no record and enter it as a fresh creation.
void AnnotationSyncEngine::removeSyncData(const QString &uuid, Annotation::Type type)
{
    m_syncData.remove(uuid);
    m_creationsInDoubt.remove(uuid);
    m_annotationMapper->removeSyncInfo(uuid, type);
}

void AnnotationSyncEngine::setAnnotationService(AnnotationService *service)
{
    // Until a service is set, syncableAnnotationsWithStatus() returns nothing and the upload steps
    // end at once.
    m_annotationService = service;
}

// Local changes

void AnnotationSyncEngine::notifyAdded(Annotation::Pointer annotation)
{
    // A known uuid is left as it is. This is how an annotation coming from the server escapes
    // being recorded as a local creation: saveNewAnnotationFromServer() and
    // recordServerCopyAsRemoved() enter its record before it is added.
    if (m_syncData.contains(annotation->uuid()))
        return;
    m_syncData.insert(annotation->uuid(), {RemoteEnums::ObjectCreated, 0});
    m_annotationMapper->saveNewSyncInfo(annotation, RemoteEnums::ObjectCreated);
}

// Replaces the row with one written from the annotation as it is now and the record in memory.
// saveNewSyncInfo() takes no revision, so one other than 0 needs the second write; without it a
// sent creation would read as not sent after a restart. An annotation without a record gets no
// row.
void AnnotationSyncEngine::saveSyncDataAgain(const Annotation::Pointer &annotation)
{
    const auto found = m_syncData.constFind(annotation->uuid());
    if (found == m_syncData.cend())
        return;
    m_annotationMapper->removeSyncInfo(annotation->uuid(), annotation->type());
    m_annotationMapper->saveNewSyncInfo(annotation, found->status);
    if (found->revision != 0)
        m_annotationMapper->saveSyncInfo(annotation->uuid(), annotation->type(), found->status,
                                         found->revision);
}

void AnnotationSyncEngine::notifyModified(Annotation::Pointer annotation)
{
    const QString uuid = annotation->uuid();
    // The server's version being applied is no local change.
    if (uuid == m_updatingUuid)
        return;
    if (annotation->isReadOnly()) {
        LOG << "attempted to modify an annotation owned by another user" << uuid << "owned by"
            << annotation->author();
        return;
    }
    SyncData &data = m_syncData[uuid];
    // Only an unchanged record becomes modified. A creation still to be sent stays one, because
    // remoteAnnotations() fetches the annotation when it goes out and so takes the edit along, and
    // a record waiting as a deletion stays a deletion.
    if (data.status == RemoteEnums::ObjectUnchanged) {
        data.status = RemoteEnums::ObjectModified;
        m_annotationMapper->saveSyncInfo(uuid, annotation->type(), data.status, data.revision);
    } else if (data.status == RemoteEnums::ObjectCreated
               && data.revision == annotationCreationRefused) {
        // The user's change gives a refused creation one more try. The row
        // is written anew: an update with revision 0 leaves the revision.
        SqlTransaction transaction(m_annotationMapper->database());
        // With revision 0 the record is again among those that syncableAnnotationsWithStatus()
        // selects.
        data.revision = 0;
        m_annotationMapper->removeSyncInfo(uuid, annotation->type());
        m_annotationMapper->saveNewSyncInfo(annotation, data.status);
    }
    // The request on its way may carry the content from before this edit. The mark makes updated()
    // or updateIdForCreatedAnnotation() leave the record as modified once the answer comes, so
    // that the edit is sent in its turn.
    if (m_pendingRequests.contains(uuid))
        m_changedInFlight.insert(uuid);
    emit requestPushSync();
}

// Decides by what the server may know. A creation that went out waits for its outcome, one that
// was not sent or was refused is forgotten, and an annotation the server has becomes a deletion to
// send.
void AnnotationSyncEngine::notifyRemoved(Annotation::Pointer annotation)
{
    const QString uuid = annotation->uuid();
    SyncData &data = m_syncData[uuid];
    if (annotationCreationSent(data)) {
        // Its creation went out unanswered: kept, unlinked, until the answer
        // or a listing shows whether the server made it.
        m_annotationMapper->saveUnlinked(uuid, annotation->type());
        return;
    }
    // A refused creation ends here as well, since annotationCreationSent() is false for it: the
    // server holds nothing to delete. The reference data is dead once removeSyncData() has run, so
    // nothing may use it after that.
    if (data.status == RemoteEnums::ObjectCreated) {
        removeSyncData(uuid, annotation->type());
        return;
    }
    // Kept until the server confirms the deletion.
    data.status = RemoteEnums::ObjectRemoved;
    m_annotationMapper->saveSyncInfo(uuid, annotation->type(), data.status, data.revision);
}

// Drops the record whatever its status, so no deletion is sent for the annotation. If its creation
// is still on its way, the answer finds no record and goes to recordServerCopyAsRemoved(), which
// does nothing once the document is gone.
void AnnotationSyncEngine::notifyDocumentRemoved(Annotation::Pointer annotation)
{
    removeSyncData(annotation->uuid(), annotation->type());
}

// Selecting what to send

bool AnnotationSyncEngine::canSyncChanges(Annotation::Pointer annotation) const
{
    // The annotation, its document and the document's group must each allow changes; if one of
    // them is absent, the answer is no.
    if (!annotation || annotation->isReadOnly() || !m_annotationService)
        return false;
    const Document::Pointer document = m_annotationService->document(annotation);
    if (!document)
        return false;
    const Group *group = document->group();
    return group && group->canSyncDocuments() && !document->isReadOnly();
}

// Picks the uuids by status, sending state and permission, then lets remoteAnnotations() build the
// records and check again. What is passed over keeps its record and is looked at again in a later
// run.
QList<RemoteAnnotation>
AnnotationSyncEngine::syncableAnnotationsWithStatus(RemoteEnums::RemoteStatusType status) const
{
    if (!m_annotationService)
        return {};
    QStringList uuids;
    for (auto it = m_syncData.cbegin(); it != m_syncData.cend(); ++it) {
        if (it->status != status)
            continue;
        // A creation the server refused for good waits for a change here.
        if (status == RemoteEnums::ObjectCreated && it->revision == annotationCreationRefused)
            continue;
        const Annotation::Pointer annotation = m_annotationService->fetch(it.key());
        // Not sent again while on its way or while the server may have made
        // it already: a listing tells first. Nor one deleted since it went out.
        if (annotation && status == RemoteEnums::ObjectCreated
            && (m_creationsInFlight.contains(it.key()) || m_creationsInDoubt.contains(it.key())
                || annotation->isUnlinked()))
            continue;
        if (annotation && canSyncChanges(annotation))
            uuids.append(it.key());
    }
    return remoteAnnotations(uuids);
}

QList<RemoteAnnotation> AnnotationSyncEngine::remoteAnnotations(const QStringList &uuids) const
{
    QList<RemoteAnnotation> records;
    if (!m_annotationService || !m_remoteDataStore)
        return records;
    for (const QString &uuid : uuids) {
        RemoteAnnotation record;
        record.annotation = m_annotationService->fetch(uuid);
        // For a modified record this is the server revision the local edit is based on.
        record.revision = m_syncData.value(uuid).revision;
        const int documentId = m_annotationService->documentId(record.annotation);
        const Document::Pointer document = m_remoteDataStore->documentFromId(documentId);
        // Only this record is dropped; the others of the step still go out.
        if (!record.annotation || !document) {
            LOG << "Unable to sync annotation" << uuid << "linked document" << documentId
                << "not found";
            continue;
        }
        record.documentRemoteId = m_remoteDataStore->remoteUuidFromDocument(document);
        const Group *group = document->group();
        if (group)
            record.groupUuid = group->remoteUuid();
        // Asks for more than canSyncChanges(): a frozen or read-only group also keeps the
        // annotation back. Its status is left alone, so it is sent once the group allows it.
        if (!group || group->isFrozen() || group->isReadOnly() || record.annotation->isReadOnly()) {
            LOG << "Unable to sync annotation" << uuid
                << "user does not have permission to modify annotation";
            continue;
        }
        records.append(record);
    }
    return records;
}

QStringList AnnotationSyncEngine::groupUuids() const
{
    // The personal library is added even without a store, so the list is not empty and a listing
    // step has at least one answer by which it can end.
    QStringList uuids;
    if (m_remoteDataStore) {
        const QList<Group *> groups = m_remoteDataStore->groups();
        for (const Group *group : groups) {
            // Groups of an external library are not asked about, so no listing or token is kept
            // for them here.
            if (dynamic_cast<const ExternalLibraryGroup *>(group))
                continue;
            if (!group->remoteUuid().isEmpty() && group->hasValidRemoteUuid())
                uuids.append(group->remoteUuid());
        }
    }
    // The personal library.
    uuids.append(QString());
    return uuids;
}

// Running steps

void AnnotationSyncEngine::checkIfDone(SynchronizeJob::Action action)
{
    // Called after each answer; the step ends when the completed keys cover the pending ones. With
    // groups A, B and C pending, the answers of A and B give 2 against 3 and the step goes on. If
    // C then fails, it is taken out of the pending requests, and 2 against 2 ends the step with
    // what A and B brought.
    const QList<QString> keys = m_pendingRequests.keys();
    if (m_completedKeys.size() < keys.size())
        return;
    // Matching sizes are not enough: a completed key that is not pending belongs to other requests
    // and keeps the step open.
    for (const QString &key : qAsConst(m_completedKeys)) {
        if (!keys.contains(key))
            return;
    }
    // The merge comes before actionDone(), because the driver may then start the next step, which
    // selects by the statuses the merge writes. Only a listing fills the received lists, so after
    // an upload there is nothing to merge.
    mergeReceivedAnnotations();
    m_completedKeys.clear();
    m_pendingRequests.clear();
    actionDone(stepAction(action));
}

void AnnotationSyncEngine::mergeReceivedAnnotations()
{
    // Both lists are emptied before the merge. That may open a dialog and with it run the event
    // loop, and an answer arriving then goes into fresh lists instead of the ones being worked on.
    const QList<RemoteAnnotation> received = std::exchange(m_receivedAnnotations, {});
    const QStringList groups = std::exchange(m_receivedGroups, {});
    // A merge that stopped leaves the tokens: the next sync lists the same
    // changes again.
    if (!received.isEmpty() && !saveAnnotations(received))
        return;
    // The tokens move only after the merge has committed. The other way round, a stop between the
    // two would skip these changes for good. A listing without annotations moves them as well.
    AnnotationsService::instance()->saveSyncTokens(SyncTokenMapper::AnnotationsModified, groups);
    // Comes after the merge, which takes up the server's copies of lost creations. Settled
    // earlier, a creation that is in the listing would be entered for sending again and end up
    // twice on the server.
    settleCreationsInDoubt(groups);
}

void AnnotationSyncEngine::sync()
{
    getAllAnnotations();
}

void AnnotationSyncEngine::getAllAnnotations()
{
    const AnnotationsService::Pointer service = AnnotationsService::instance();
    // The listing is taken in directly, so the merge runs inside the service's emit when the last
    // group answers, while failures come through the event loop. The unique flag makes the
    // repeated connect of each run do nothing.
    connect(service.data(), &AnnotationsService::getAnnotationsOnServerForGroupResult, this,
            &AnnotationSyncEngine::getAnnotationsResult,
            Qt::ConnectionType(Qt::DirectConnection | Qt::UniqueConnection));
    connect(service.data(), &AnnotationsService::getAnnotationsOnServerForGroupFailed, this,
            &AnnotationSyncEngine::getAnnotationsFailed, annotationAnswerQueuedOnce);
    // Only these are settled by the listing: the server acted on them, if
    // at all, before it answers.
    m_creationsInDoubtAtListing = m_creationsInDoubt;
    askEveryGroup(&AnnotationsService::getAnnotationsOnServerForGroup);
}

// Deletions are applied group by group as the answers arrive, unlike the changes, which wait for
// the remaining groups and are merged together.
void AnnotationSyncEngine::getAllDeletedAnnotations()
{
    const AnnotationsService::Pointer service = AnnotationsService::instance();
    connect(service.data(), &AnnotationsService::getAnnotationsDeletedOnServerForGroupResult, this,
            &AnnotationSyncEngine::getAnnotationsDeletedResult, annotationAnswerQueuedOnce);
    connect(service.data(), &AnnotationsService::getAnnotationsDeletedOnServerForGroupFailed, this,
            &AnnotationSyncEngine::getAnnotationsDeletedFailed, annotationAnswerQueuedOnce);
    askEveryGroup(&AnnotationsService::getAnnotationsDeletedOnServerForGroup);
}

void AnnotationSyncEngine::askEveryGroup(void (AnnotationsService::*request)(const QString &))
{
    // Clears what an earlier step left, since a leftover key would spoil the count in
    // checkIfDone().
    m_completedKeys.clear();
    m_pendingRequests.clear();
    const AnnotationsService::Pointer service = AnnotationsService::instance();
    const QStringList groups = groupUuids();
    for (const QString &groupUuid : groups) {
        // In a listing step the keys are group uuids and the record is only a placeholder; in an
        // upload step the keys are annotation uuids and the record is what was sent.
        m_pendingRequests.insert(groupUuid, RemoteAnnotation());
        (service.data()->*request)(groupUuid);
    }
}

// The three upload steps share this pattern: the answers are connected before sendRecords() lets
// the first request out, and a repeated connect is dropped by the unique flag.
void AnnotationSyncEngine::unlink()
{
    const AnnotationsService::Pointer service = AnnotationsService::instance();
    connect(service.data(), &AnnotationsService::removeAnnotationOnServerResult, this,
            &AnnotationSyncEngine::removeAnnotationOnServerResult, annotationAnswerQueuedOnce);
    connect(service.data(), &AnnotationsService::removeAnnotationOnServerFailed, this,
            &AnnotationSyncEngine::removeAnnotationOnServerFailed, annotationAnswerQueuedOnce);
    sendRecords(SynchronizeJob::UnlinkAnnotations, RemoteEnums::ObjectRemoved);
}

void AnnotationSyncEngine::create()
{
    const AnnotationsService::Pointer service = AnnotationsService::instance();
    connect(service.data(), &AnnotationsService::createAnnotationOnServerResult, this,
            &AnnotationSyncEngine::createAnnotationOnServerResult, annotationAnswerQueuedOnce);
    connect(service.data(), &AnnotationsService::createAnnotationOnServerFailed, this,
            &AnnotationSyncEngine::createAnnotationOnServerFailed, annotationAnswerQueuedOnce);
    sendRecords(SynchronizeJob::CreateAnnotations, RemoteEnums::ObjectCreated);
}

void AnnotationSyncEngine::update()
{
    const AnnotationsService::Pointer service = AnnotationsService::instance();
    connect(service.data(), &AnnotationsService::modifyAnnotationOnServerResult, this,
            &AnnotationSyncEngine::modifyAnnotationOnServerResult, annotationAnswerQueuedOnce);
    connect(service.data(), &AnnotationsService::modifyAnnotationOnServerFailed, this,
            &AnnotationSyncEngine::modifyAnnotationOnServerFailed, annotationAnswerQueuedOnce);
    sendRecords(SynchronizeJob::UpdateAnnotations, RemoteEnums::ObjectModified);
}

void AnnotationSyncEngine::sendRecords(SynchronizeJob::Action action,
                                       RemoteEnums::RemoteStatusType status)
{
    const QList<RemoteAnnotation> records = syncableAnnotationsWithStatus(status);
    // With no request out, no answer would come to call checkIfDone(), so the step has to end
    // here.
    if (records.isEmpty()) {
        actionDone(stepAction(action));
        return;
    }
    m_completedKeys.clear();
    m_pendingRequests.clear();
    // Marks from an earlier step no longer count: the annotations now going out already hold those
    // edits.
    m_changedInFlight.clear();
    const AnnotationsService::Pointer service = AnnotationsService::instance();
    for (const RemoteAnnotation &record : records) {
        // Entered before its request leaves. The upload answers come through queued connections,
        // so even one emitted inside the request call reaches checkIfDone() only after this loop
        // has entered the remaining records.
        m_pendingRequests.insert(record.annotation->uuid(), record);
        switch (action) {
        case SynchronizeJob::UnlinkAnnotations:
            service->removeAnnotationOnServer(record);
            break;
        case SynchronizeJob::CreateAnnotations:
            // Only creations need the mark. A repeated deletion is answered with 404, which counts
            // as done, but a repeated creation could make a second copy.
            markCreationSent(record.annotation);
            service->createAnnotationOnServer(record);
            break;
        default:
            service->modifyAnnotationOnServer(record);
            break;
        }
    }
}

// Answers of the download steps

void AnnotationSyncEngine::getAnnotationsResult(const QString &groupUuid,
                                                const QList<RemoteAnnotation> &annotations)
{
    // A group that answers twice is taken once, or its annotations would be merged twice and its
    // key counted twice.
    if (!m_completedKeys.contains(groupUuid)) {
        m_completedKeys.append(groupUuid);
        m_receivedAnnotations.append(annotations);
        m_receivedGroups.append(groupUuid);
    }
    checkIfDone(SynchronizeJob::GetAnnotations);
}

void AnnotationSyncEngine::getAnnotationsFailed(const QString &groupUuid, const ApiError &error)
{
    if (!m_pendingRequests.contains(groupUuid))
        return;
    // Taken out of the pending requests, the failed group no longer holds up the step. It is not
    // in m_receivedGroups either, so its token stays and the next sync asks for the same changes
    // again.
    m_pendingRequests.remove(groupUuid);
    // The driver hears of the failure before checkIfDone() can report the step as done.
    actionFailed(m_getAnnotationsAction, error);
    checkIfDone(SynchronizeJob::GetAnnotations);
}

void AnnotationSyncEngine::getAnnotationsDeletedResult(const QString &groupUuid,
                                                       const QList<QString> &annotationUuids)
{
    // An answer that is no longer pending adds no key, but its deletions are still applied below,
    // since they hold whichever run asked for them. If they cannot be committed, the token stays
    // and the next sync lists them again.
    if (m_pendingRequests.contains(groupUuid))
        m_completedKeys.append(groupUuid);
    // The deletions are committed before the token moves and before the
    // driver starts the next step.
    if (removeDeletedOnServer(annotationUuids))
        AnnotationsService::instance()->saveSyncTokens(SyncTokenMapper::AnnotationsDeleted,
                                                       {groupUuid});
    checkIfDone(SynchronizeJob::GetRemovedAnnotations);
}

void AnnotationSyncEngine::getAnnotationsDeletedFailed(const QString &groupUuid,
                                                       const ApiError &error)
{
    if (!m_pendingRequests.contains(groupUuid))
        return;
    m_pendingRequests.remove(groupUuid);
    actionFailed(m_getRemovedAnnotationsAction, error);
    checkIfDone(SynchronizeJob::GetRemovedAnnotations);
}

// Applies a list of deletions handed in from outside a listing: no group is named, so no token
// moves.
void AnnotationSyncEngine::gotRemovedOnServer(const QStringList &annotationUuids)
{
    removeDeletedOnServer(annotationUuids);
    actionDone(m_getRemovedAnnotationsAction);
}

bool AnnotationSyncEngine::removeDeletedOnServer(const QList<QString> &annotationUuids)
{
    SqlTransaction transaction(m_annotationMapper->database());
    for (const QString &uuid : annotationUuids) {
        const Annotation::Pointer annotation
                = m_annotationService ? m_annotationService->fetch(uuid) : Annotation::Pointer();
        // An annotation that is not here needs no deletion.
        if (!annotation)
            continue;
        // Read before the signal, whose receivers may drop the annotation.
        const Annotation::Type type = annotation->type();
        // A deletion on the server wins over every local state.
        emit removedOnServer(uuid);
        // Removed after the signal on purpose. If the removal by a receiver comes back through
        // notifyRemoved(), the record it leaves as ObjectRemoved disappears here, and the server
        // is not sent a deletion it has already made.
        removeSyncData(uuid, type);
    }
    return transaction.end();
}

// The merge

bool AnnotationSyncEngine::saveAnnotations(const QList<RemoteAnnotation> &annotations)
{
    // Documents: an annotation of a document the library lacks saves nothing.
    QList<Document::Pointer> documents;
    // Looks up all the documents before anything is asked or written, so an absent one leaves the
    // library as it was. The list gets one entry per record in the same order, which the later
    // loops rely on when they use documents.at(i).
    for (const RemoteAnnotation &record : annotations) {
        const Document::Pointer document = m_remoteDataStore
                ? m_remoteDataStore->documentFromRemoteUuid(record.documentRemoteId)
                : Document::Pointer();
        if (!document) {
            const QString message
                    = QStringLiteral("Annotation %1 references a document %2 which has not "
                                     "been synced")
                              .arg(record.annotation ? record.annotation->uuid() : QString(),
                                   record.documentRemoteId);
            LOG << message;
            if (m_syncDriver)
                m_syncDriver->restartSync(m_getAnnotationsAction,
                                          SyncError(SynchronizeJob::GetAnnotations, message));
            // False keeps the tokens where they were, so the repeated listing brings these
            // annotations again.
            return false;
        }
        documents.append(document);
    }

    // Conflicts: sticky notes changed here and, to another text, on the server.
    QHash<QString, StickyNoteConflictResolver::ConflictData> conflicts;
    for (int i = 0; i < annotations.size(); ++i) {
        const RemoteAnnotation &record = annotations.at(i);
        if (!record.annotation)
            continue;
        const QString uuid = record.annotation->uuid();
        const auto data = m_syncData.constFind(uuid);
        // A conflict needs a local edit and a server revision other than the one the edit started
        // from. With the local note modified at revision 5, a listing with 5 shows nothing new,
        // while one with 7 shows a change on the server as well. Revisions are compared for
        // equality only, not for order.
        if (data == m_syncData.constEnd() || data->status != RemoteEnums::ObjectModified
            || data->revision == record.revision
            || record.annotation->type() == Annotation::HighlightType)
            continue;
        const Annotation::Pointer local
                = m_annotationService ? m_annotationService->fetch(uuid) : Annotation::Pointer();
        // A new revision alone is no conflict: something other than the text may have changed, so
        // the notes themselves are compared.
        if (!local || !hasServerChanges(local, record.annotation)
            || record.annotation->type() != Annotation::NoteType)
            continue;
        conflicts.insert(uuid,
                         {PdfNote::Pointer(qobject_cast<PdfNote *>(local.data())),
                          PdfNote::Pointer(qobject_cast<PdfNote *>(record.annotation.data())),
                          documents.at(i)});
    }

    // Resolution. Asked with no transaction open: the answer may take a
    // modal dialog, and what was written before it must not wait on it.
    if (!conflicts.isEmpty()) {
        // The count is read as soon as the emit returns, so a receiver has to mark its answers
        // within it. An ordinary queued connection would come too late and find the resolver gone.
        // With no receiver, the conflicts all stay open and the merge stops.
        AnnotationSyncConflictResolver resolver(conflicts);
        emit conflictResolutionRequested(&resolver);
        const int unresolved = resolver.unresolvedConflicts();
        if (unresolved > 0) {
            const QString message
                    = QStringLiteral("%1 unresolved sticky note conflicts").arg(unresolved);
            LOG << message;
            if (m_syncDriver) {
                m_syncDriver->reportConflictResolutionAbortedError();
                m_syncDriver->abortSync(m_getAnnotationsAction,
                                        SyncError(SynchronizeJob::GetAnnotations, message));
            }
            // Nothing of the merge has been written yet, so stopping here leaves records and
            // tokens untouched.
            return false;
        }
    }

    // Applying: every write of the merge commits together.
    SqlTransaction transaction(m_annotationMapper->database());
    for (int i = 0; i < annotations.size(); ++i) {
        const RemoteAnnotation &record = annotations.at(i);
        if (!record.annotation)
            continue;
        const QString uuid = record.annotation->uuid();
        // A uuid on record is handled by its status further down; only an unknown one can be the
        // server's copy of a creation made here, so ownCreation() is asked for those alone.
        const auto found = m_syncData.find(uuid);
        const QString creation = found == m_syncData.end()
                ? ownCreation(record.annotation, documents.at(i))
                : QString();
        // Tested before the next branch because a deleted creation still has the status
        // ObjectCreated: there it would be renamed and its deletion lost.
        if (!creation.isEmpty() && isDeletedCreation(creation)) {
            // Deleted here after its creation went out: the server's copy
            // waits as a deletion still to be sent.
            takeUpDeletedCreation(record, creation);
            continue;
        } else if (!creation.isEmpty()
                   && m_syncData.value(creation).status == RemoteEnums::ObjectCreated) {
            // The library's own creation, whose answer never arrived: the
            // local annotation takes the server's uuid instead of a second
            // copy coming in, and its content, perhaps changed since, is sent.
            updateIdForCreatedAnnotation(record.annotation, creation, record.revision);
            // Overrides the status the rename has set. With a local creation L and the server's
            // copy S at revision 9, L becomes S, recorded as modified at 9, so that the update
            // step sends the local content over the copy made from the earlier request.
            m_syncData[uuid] = {RemoteEnums::ObjectModified, record.revision};
        } else if (!creation.isEmpty()) {
            // A second copy of it, made when such a creation was sent again
            // before a download could take up the first: removed from the
            // server rather than added here.
            recordServerCopyAsRemoved(record);
            // The copy's row has been written already, and the writes at the end of the loop would
            // add a last synced note for an annotation on its way out.
            continue;
        } else if (found == m_syncData.end()) {
            saveNewAnnotationFromServer(record.annotation, documents.at(i), record.revision);
        } else if (found->status == RemoteEnums::ObjectCreated
                   || found->status == RemoteEnums::ObjectRemoved) {
            // The local creation or deletion is still to be sent.
            continue;
        } else {
            // For a locally modified record only the revision moves. A conflict, if there was one,
            // has been answered above, and the local content is then sent as a change to the
            // server's newest version.
            found->revision = record.revision;
            if (found->status == RemoteEnums::ObjectUnchanged) {
                // While this is set, notifyModified() ignores the uuid; otherwise the server's
                // version would be marked as a local edit and sent back. It is cleared right after
                // the emit, so receivers have to apply the change within it.
                m_updatingUuid = uuid;
                emit updatedOnServer(record.annotation);
                m_updatingUuid.clear();
            }
        }
        // Shared end of the renamed, new and updated cases. The record is read again because the
        // branches have changed it, and the server's note becomes the base of the next conflict
        // check.
        const SyncData data = m_syncData.value(uuid);
        m_annotationMapper->saveSyncInfo(uuid, record.annotation->type(), data.status,
                                         data.revision);
        saveLastSyncedContents(record.annotation);
    }
    if (!transaction.end()) {
        LOG << "The annotations received from the server could not be saved";
        return false;
    }
    return true;
}

QString AnnotationSyncEngine::ownCreation(Annotation::Pointer server,
                                          Document::Pointer document) const
{
    // Without a creation time the annotation cannot be told from others of its kind. The empty
    // result makes the merge add it as a new one.
    if (!m_annotationService || !server->creationTime().isValid())
        return QString();
    // What a creation sends and the server keeps: the kind, the file, the
    // author's profile, the creation time to the second and the place: the
    // one held, or for one still waiting for its creation's answer the one
    // that creation went out with (it may have moved since; another
    // annotation made in the same second elsewhere is not taken for it).
    // One still waiting for its creation comes first.
    QString found;
    const quint64 serverPlace = creationFingerprint(server);
    const QSet<Annotation::Pointer> held = m_annotationService->annotationsForDocument(document);
    for (const Annotation::Pointer &local : held) {
        const auto data = m_syncData.constFind(local->uuid());
        // The place may differ only for a creation still waiting. Sent at P and then moved to Q,
        // it no longer has the server's region, but its record holds the fingerprint of P, which
        // is also that of the server's copy. On a synced record the same field is a real revision,
        // hence the check of the status. A pending one is skipped because its own answer settles
        // it.
        if (data == m_syncData.constEnd() || m_pendingRequests.contains(local->uuid())
            || local->uuid() == server->uuid() || local->type() != server->type()
            || local->fileHash() != server->fileHash()
            || local->profileUuid() != server->profileUuid()
            || local->creationTime().toSecsSinceEpoch() != server->creationTime().toSecsSinceEpoch()
            || (local->region() != server->region()
                && (data->status != RemoteEnums::ObjectCreated || data->revision != serverPlace)))
            continue;
        // Has to win over a synced match: with that one returned, the merge would take the
        // server's copy for a surplus one and mark it for removal, while the creation stayed
        // unanswered.
        if (data->status == RemoteEnums::ObjectCreated)
            return local->uuid();
        // Which synced match is kept does not matter, as the merge only asks whether the match is
        // still a creation.
        found = local->uuid();
    }
    return found;
}

bool AnnotationSyncEngine::hasServerChanges(Annotation::Pointer local,
                                            Annotation::Pointer server) const
{
    // The base is the note both sides last agreed on. With base "a" and local "b", a server note
    // "a" means that only the local side changed and there is no conflict, while "c" means that
    // both did. Without a base a change cannot be ruled out, so one is assumed.
    const Option<QString> base = m_annotationMapper->fetchLastSyncedNote(local);
    if (!base.hasValue())
        return true;
    return base.value() != server->note();
}

void AnnotationSyncEngine::saveNewAnnotationFromServer(Annotation::Pointer annotation,
                                                       Document::Pointer document, quint64 revision)
{
    // Recorded first, so that the addition is not taken for a local one.
    m_syncData.insert(annotation->uuid(), {RemoteEnums::ObjectUnchanged, revision});
    m_annotationMapper->saveNewSyncInfo(annotation, RemoteEnums::ObjectUnchanged);
    emit addedOnServer(annotation, document);
}

// Answers of the upload steps

void AnnotationSyncEngine::removeAnnotationOnServerResult(const QString &uuid)
{
    if (m_pendingRequests.contains(uuid)) {
        m_completedKeys.append(uuid);
        // The answer brings only the uuid, so the record that was sent supplies the annotation.
        // This has to come before checkIfDone(), which may clear the pending requests.
        unlinkLocalData({m_pendingRequests.value(uuid)});
    }
    checkIfDone(SynchronizeJob::UnlinkAnnotations);
}

void AnnotationSyncEngine::removeAnnotationOnServerFailed(const QString &uuid,
                                                          const ApiError &error)
{
    if (!m_pendingRequests.contains(uuid))
        return;
    // Already gone on the server.
    if (annotationErrorHasStatus(error, 404)) {
        removeAnnotationOnServerResult(uuid);
        return;
    }
    // The record stays ObjectRemoved, so a later run sends the deletion again.
    m_pendingRequests.remove(uuid);
    actionFailed(m_unlinkAnnotationsAction, error);
    checkIfDone(SynchronizeJob::UnlinkAnnotations);
}

void AnnotationSyncEngine::createAnnotationOnServerResult(const QString &uuid,
                                                          const RemoteAnnotation &created)
{
    // True if markCreationSent() entered the uuid and neither an earlier answer nor a cancel has
    // taken it out since.
    const bool sent = m_creationsInFlight.remove(uuid);
    if (sent && !m_pendingRequests.contains(uuid)) {
        // Answered after its step ended (a run stopped meanwhile): the next
        // listing brings the server's copy.
        doubtCreation(uuid);
    } else if (m_pendingRequests.contains(uuid)) {
        // A creation leaves the pending requests instead of joining m_completedKeys. When the last
        // one has gone, checkIfDone() compares 0 with 0 and ends the step.
        m_pendingRequests.remove(uuid);
        // What happened here in the meantime decides. No record means that the annotation was
        // dropped, for example with its document; a record with an unlinked annotation means that
        // the user deleted it; otherwise the local annotation takes the server's uuid.
        if (created.annotation && !m_syncData.contains(created.sentUuid)) {
            recordServerCopyAsRemoved(created);
        } else if (created.annotation && isDeletedCreation(created.sentUuid)) {
            takeUpDeletedCreation(created, created.sentUuid);
        } else if (created.annotation) {
            updateIdForCreatedAnnotation(created.annotation, created.sentUuid, created.revision);
            saveLastSyncedContents(created.annotation);
        }
    }
    checkIfDone(SynchronizeJob::CreateAnnotations);
}

void AnnotationSyncEngine::recordServerCopyAsRemoved(const RemoteAnnotation &created)
{
    // Deleted here while its creation was on its way: the server's copy is
    // kept as a local deletion still to be sent, or the next listing would
    // bring it back. The annotations of a removed document go with it.
    const Document::Pointer document = m_remoteDataStore
            ? m_remoteDataStore->documentFromRemoteUuid(created.documentRemoteId)
            : Document::Pointer();
    if (!document || !m_annotationService)
        return;
    const Annotation::Pointer copy = created.annotation;
    // The merge and takeUpDeletedCreation() call this with a transaction of their own open, so
    // these transactions nest.
    SqlTransaction transaction(m_annotationMapper->database());
    // The record comes before addAnnotation(), so that notifyAdded() finds the uuid known and does
    // not enter a creation. If unlink() leads to notifyRemoved(), that only writes ObjectRemoved
    // once more.
    m_syncData.insert(copy->uuid(), {RemoteEnums::ObjectRemoved, created.revision});
    m_annotationMapper->saveNewSyncInfo(copy, RemoteEnums::ObjectRemoved);
    // Kept unlinked, as a synced annotation deleted here is, until the
    // server confirms the removal.
    m_annotationService->addAnnotation(document, copy);
    copy->unlink();
}

void AnnotationSyncEngine::createAnnotationOnServerFailed(const QString &uuid,
                                                          const ApiError &error)
{
    // The creation's fate is settled before the check for a pending request, because a failure
    // that arrives after its step has ended still tells whether the creation is refused or in
    // doubt. refuseCreation() also reads the pending request for its log line, so the entry must
    // still be there.
    const bool sent = m_creationsInFlight.remove(uuid);
    if (sent && annotationCreationRefusedForGood(error))
        refuseCreation(uuid, error);
    else if (sent) // the server may have made it all the same
        doubtCreation(uuid);
    if (!m_pendingRequests.contains(uuid))
        return;
    m_pendingRequests.remove(uuid);
    // The mark is not needed after a failure: the record is still a creation, and its content is
    // fetched anew when it goes out again.
    m_changedInFlight.remove(uuid);
    actionFailed(m_createAnnotationsAction, error);
    checkIfDone(SynchronizeJob::CreateAnnotations);
}

void AnnotationSyncEngine::modifyAnnotationOnServerResult(const QString &uuid,
                                                          const RemoteAnnotation &modified)
{
    if (m_pendingRequests.contains(uuid)) {
        m_completedKeys.append(uuid);
        // An answer without an annotation completes the request but changes no record, so the
        // annotation stays modified.
        if (modified.annotation)
            updated({modified});
    }
    checkIfDone(SynchronizeJob::UpdateAnnotations);
}

void AnnotationSyncEngine::modifyAnnotationOnServerFailed(const QString &uuid,
                                                          const ApiError &error)
{
    if (!m_pendingRequests.contains(uuid))
        return;
    // In both branches below the record stays modified at its old revision, so the change is not
    // lost. After a 409 a new listing brings the server's revision first; after another failure a
    // later run sends the change again.
    m_pendingRequests.remove(uuid);
    m_changedInFlight.remove(uuid);
    if (annotationErrorHasStatus(error, 409)) {
        // The server's version changed meanwhile: fetch it before sending.
        if (m_syncDriver)
            m_syncDriver->restartSync(
                    m_updateAnnotationsAction,
                    SyncError(SynchronizeJob::UpdateAnnotations, error.errorMessage()));
    } else {
        actionFailed(m_updateAnnotationsAction, error);
    }
    checkIfDone(SynchronizeJob::UpdateAnnotations);
}

// The last stop of a deletion the server has confirmed. The record and the annotation kept for it
// go in one transaction, so that neither is left over without the other.
void AnnotationSyncEngine::unlinkLocalData(const QList<RemoteAnnotation> &records)
{
    SqlTransaction transaction(m_annotationMapper->database());
    const AnnotationsService::Pointer service = AnnotationsService::instance();
    for (const RemoteAnnotation &record : records) {
        if (!record.annotation)
            continue;
        const QString uuid = record.annotation->uuid();
        service->onAnnotationRemoved(record.annotation);
        removeSyncData(uuid, record.annotation->type());
        // The store kept the deleted annotation only for this confirmation.
        if (m_annotationService)
            m_annotationService->removeLocalData(uuid);
    }
}

void AnnotationSyncEngine::updated(const QList<RemoteAnnotation> &records)
{
    SqlTransaction transaction(m_annotationMapper->database());
    for (const RemoteAnnotation &record : records) {
        const QString uuid = record.annotation->uuid();
        SyncData &data = m_syncData[uuid];
        // Taken over even if a newer edit waits, because the next update has to build on it. An
        // update sent at revision 4 and answered with 5, with an edit in between, leaves the
        // record modified at 5; kept at 4, the next one could be turned down with a 409.
        data.revision = record.revision;
        // An edit or a deletion made while the update was on its way is not
        // in what the server agreed to: it stays to be sent.
        if (m_changedInFlight.remove(uuid) || data.status == RemoteEnums::ObjectRemoved) {
            // A modified or removed record keeps its status; only one that reads unchanged has to
            // be raised so that the edit is sent.
            if (data.status == RemoteEnums::ObjectUnchanged)
                data.status = RemoteEnums::ObjectModified;
        } else {
            data.status = RemoteEnums::ObjectUnchanged;
        }
        m_annotationMapper->saveSyncInfo(uuid, record.annotation->type(), data.status,
                                         data.revision);
        // The base is the text the server confirmed, not the local one, which may be newer by now.
        saveLastSyncedContents(record.annotation);
    }
}

void AnnotationSyncEngine::updateIdForCreatedAnnotation(Annotation::Pointer created,
                                                        const QString &oldUuid, quint64 revision)
{
    SqlTransaction transaction(m_annotationMapper->database());
    // If the record has been dropped in the meantime, there is nothing to rename.
    if (!m_syncData.contains(oldUuid))
        return;
    const QString newUuid = created->uuid();
    // Status and mark are read under the old uuid before changeId(), which may cost the old
    // record.
    const RemoteEnums::RemoteStatusType oldStatus = m_syncData.value(oldUuid).status;
    const bool changedInFlight = m_changedInFlight.remove(oldUuid);
    // The original's unlinking by the rename is no deletion to keep.
    const quint64 sentPlace = std::exchange(m_syncData[oldUuid].revision, 0);
    // With the revision at 0, a notifyRemoved() for the old uuid sees a creation that was not sent
    // and forgets it. With the fingerprint in place it would keep the original, unlinked, as a
    // deletion waiting for an answer.
    if (m_annotationService)
        m_annotationService->changeId(oldUuid, newUuid);
    // The rename may have dropped the old record; only one that is still there gets its
    // fingerprint back, and no new one is made by accident.
    if (m_syncData.contains(oldUuid))
        m_syncData[oldUuid].revision = sentPlace;
    // The copy carries the local content: an edit made while the creation was
    // on its way is still to be sent.
    SyncData &data = m_syncData[newUuid];
    data = {changedInFlight ? RemoteEnums::ObjectModified : RemoteEnums::ObjectUnchanged, revision};
    m_annotationMapper->saveSyncInfo(newUuid, created->type(), data.status, data.revision);
    if (oldStatus != RemoteEnums::ObjectCreated && m_annotationService)
        m_annotationService->removeLocalData(oldUuid);
}

// Creations whose answer may be lost

quint64 AnnotationSyncEngine::creationFingerprint(const Annotation::Pointer &annotation)
{
    // The place to a hundredth of a point: the server's copy gives back the
    // numbers sent, give or take the last digits.
    QByteArray place;
    // The rectangles go in by the region's order, so the same ones in another order give another
    // value. Rounding absorbs small differences: 72.004 and 72.0041 both become 7200. The result
    // is stored in the database, so with a different computation a creation sent earlier and moved
    // since would no longer be recognised by ownCreation().
    for (const PdfRect &rect : annotation->region()) {
        const QRectF area = rect.rect();
        // The comma keeps neighbouring numbers apart, so that 1 and 23 do not read like 12 and 3.
        for (qreal value : {area.x(), area.y(), area.width(), area.height()})
            place += QByteArray::number(qRound64(value * 100)) + ',';
        // The page is part of the place: the same rectangle on another page is another annotation.
        place += QByteArray::number(rect.pageNumber()) + ';';
    }
    // Only the first eight of the digest's twenty bytes are used. With all their bits set, the
    // shift by two gives 2^62 - 1, still below annotationCreationRefused; with none set, the
    // lowest bit makes it 1.
    const QByteArray digest = QCryptographicHash::hash(place, QCryptographicHash::Sha1);
    // Kept below 2^62 so that the column's signed integer holds it, and
    // never 0, which stands for "not sent".
    return (qFromBigEndian<quint64>(digest.constData()) >> 2) | 1;
}

void AnnotationSyncEngine::markCreationSent(const Annotation::Pointer &annotation)
{
    // On disk before the request leaves, as every write here is.
    SyncData &data = m_syncData[annotation->uuid()];
    // On another status the revision is the server's and must not be overwritten with a
    // fingerprint.
    if (data.status != RemoteEnums::ObjectCreated)
        return;
    // The place at the time of sending. A later move leaves it as it is, and the server's copy is
    // recognised by it.
    data.revision = creationFingerprint(annotation);
    // If the program ends before the answer, loadSyncStatus() finds this value and puts the
    // creation in doubt. With 0 still stored it would be sent again, and the server could hold
    // two.
    m_annotationMapper->saveSyncInfo(annotation->uuid(), annotation->type(), data.status,
                                     data.revision);
    m_creationsInFlight.insert(annotation->uuid());
}

// Called when an answer is lost or says too little. A creation in doubt is not sent again until a
// merge takes up the server's copy or settleCreationsInDoubt() concludes that there is none. One
// that was dropped, renamed or refused in the meantime is not entered.
void AnnotationSyncEngine::doubtCreation(const QString &uuid)
{
    const auto data = m_syncData.constFind(uuid);
    if (data != m_syncData.constEnd() && annotationCreationSent(*data))
        m_creationsInDoubt.insert(uuid);
}

void AnnotationSyncEngine::refuseCreation(const QString &uuid, const ApiError &error)
{
    const auto data = m_syncData.find(uuid);
    const Annotation::Pointer annotation
            = m_annotationService ? m_annotationService->fetch(uuid) : Annotation::Pointer();
    // The record may have changed while the request was on its way; only one that is still a
    // creation can be refused.
    if (data == m_syncData.end() || data->status != RemoteEnums::ObjectCreated || !annotation)
        return;
    // A refusal is an answer: the server made nothing.
    m_creationsInDoubt.remove(uuid);
    if (annotation->isUnlinked()) {
        // Deleted here while on its way: nothing is left to keep.
        SqlTransaction transaction(m_annotationMapper->database());
        removeSyncData(uuid, annotation->type());
        m_annotationService->removeLocalData(uuid);
        return;
    }
    // Takes the place of the fingerprint. ownCreation() can no longer match it by place,
    // syncableAnnotationsWithStatus() passes it over, and the value is stored, so this also holds
    // after a restart. notifyModified() sets it back to 0 on the next edit.
    data->revision = annotationCreationRefused;
    m_annotationMapper->saveSyncInfo(uuid, annotation->type(), data->status, data->revision);
    LOG << "The server refused for good to create annotation" << uuid << "of document"
        << m_pendingRequests.value(uuid).documentRemoteId << "with status"
        << error.networkError().httpStatus() << error.errorMessage()
        << "- kept here and not sent again unless it changes";
}

// Recognises the state notifyRemoved() leaves for a creation that went out: the record is still
// ObjectCreated, but the annotation is unlinked. A record already waiting as ObjectRemoved is not
// meant.
bool AnnotationSyncEngine::isDeletedCreation(const QString &uuid) const
{
    const auto data = m_syncData.constFind(uuid);
    if (data == m_syncData.constEnd() || data->status != RemoteEnums::ObjectCreated)
        return false;
    const Annotation::Pointer annotation
            = m_annotationService ? m_annotationService->fetch(uuid) : Annotation::Pointer();
    return annotation && annotation->isUnlinked();
}

void AnnotationSyncEngine::takeUpDeletedCreation(const RemoteAnnotation &serverCopy,
                                                 const QString &localUuid)
{
    // Turns the deletion of the local uuid into one of the server's uuid: the copy is entered as
    // removed and the local original is forgotten, in one transaction so that the deletion is not
    // lost in between.
    SqlTransaction transaction(m_annotationMapper->database());
    // Relies on isDeletedCreation() having been true for this uuid, which proves that the service
    // is set and the annotation exists; neither is checked again.
    const Annotation::Pointer local = m_annotationService->fetch(localUuid);
    recordServerCopyAsRemoved(serverCopy);
    removeSyncData(localUuid, local->type());
    m_annotationService->removeLocalData(localUuid);
}

void AnnotationSyncEngine::settleCreationsInDoubt(const QStringList &groups)
{
    // A listing saved after such a creation went out would have brought the
    // server's copy: the server made none. A deleted one is forgotten, and
    // the others are sent again.
    if (!m_annotationService || groups.isEmpty())
        return;
    QList<Annotation::Pointer> settled;
    // Judges what was in doubt when the listing was asked for and still is. With A and B in doubt
    // at that time, A's record dropped by the merge and C in doubt only since, B alone is left.
    // The exchange empties the snapshot, so it serves for one listing.
    const QSet<QString> doubted
            = m_creationsInDoubt & std::exchange(m_creationsInDoubtAtListing, {});
    for (const QString &uuid : doubted) {
        const Annotation::Pointer annotation = m_annotationService->fetch(uuid);
        const Document::Pointer document = m_annotationService->document(annotation);
        const Group *group = document ? document->group() : nullptr;
        // A group whose listing failed is not in groups, so its creations stay in doubt until a
        // later listing answers for them.
        if (group && groups.contains(group->remoteUuid()) && !m_pendingRequests.contains(uuid))
            settled.append(annotation);
    }
    if (settled.isEmpty())
        return;
    SqlTransaction transaction(m_annotationMapper->database());
    for (const Annotation::Pointer &annotation : qAsConst(settled)) {
        const QString uuid = annotation->uuid();
        // Ends the doubt and deletes the row, which is then written anew because an update with
        // revision 0 would leave the old fingerprint in it.
        removeSyncData(uuid, annotation->type());
        if (annotation->isUnlinked()) {
            m_annotationService->removeLocalData(uuid);
        } else {
            // Revision 0 and no doubt make the creation eligible for sending again, under the same
            // local uuid.
            m_syncData.insert(uuid, {RemoteEnums::ObjectCreated, 0});
            m_annotationMapper->saveNewSyncInfo(annotation, RemoteEnums::ObjectCreated);
        }
    }
}

// The note stored here is what hasServerChanges() compares with next time, so callers pass the
// annotation received from the server. Highlights are left out, as they are in the conflict check.
void AnnotationSyncEngine::saveLastSyncedContents(Annotation::Pointer annotation)
{
    if (annotation->type() != Annotation::HighlightType)
        m_annotationMapper->saveLastSyncedNote(annotation, annotation->note());
}

// Result lists

QList<OpenApiAnnotations::AnnotationOperationResult>
filterAnnotationsByStatus(const QList<OpenApiAnnotations::AnnotationOperationResult> &results,
                          bool successful)
{
    QList<OpenApiAnnotations::AnnotationOperationResult> kept;
    for (const OpenApiAnnotations::AnnotationOperationResult &result : results) {
        // A result without an error is a success: asked for successes, false differs from true and
        // it is kept; asked for failures, only those with an error differ from false.
        if (result.error.hasValue() != successful)
            kept.append(result);
    }
    return kept;
}

QList<RemoteAnnotation>
filterSuccessfulAnnotations(const QList<OpenApiAnnotations::AnnotationOperationResult> &results)
{
    return convertToRemoteAnnotation(filterAnnotationsByStatus(results, true));
}

QList<OpenApiAnnotations::AnnotationOperationResult>
filterFailedAnnotations(const QList<OpenApiAnnotations::AnnotationOperationResult> &results)
{
    return filterAnnotationsByStatus(results, false);
}

QList<OpenApiAnnotations::AnnotationOperationResult>
filterAnnotationsWithHttpError(const QList<OpenApiAnnotations::AnnotationOperationResult> &results,
                               HttpStatus::Status status)
{
    QList<OpenApiAnnotations::AnnotationOperationResult> kept;
    for (const OpenApiAnnotations::AnnotationOperationResult &result : results) {
        // The presence of an error is tested first, because value() may only be read when there is
        // one.
        if (result.error.hasValue() && annotationErrorHasStatus(result.error.value(), int(status)))
            kept.append(result);
    }
    return kept;
}

QList<RemoteAnnotation>
convertToRemoteAnnotation(const QList<OpenApiAnnotations::AnnotationOperationResult> &results)
{
    // Errors are not looked at here, so results have to be filtered beforehand, as
    // filterSuccessfulAnnotations() does; the order of the results is kept.
    QList<RemoteAnnotation> records;
    for (const OpenApiAnnotations::AnnotationOperationResult &result : results)
        records.append(result.annotation);
    return records;
}

#include "moc_AnnotationSyncEngine.cpp"
