#pragma once

#include <QExplicitlySharedDataPointer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include "data/Document.h"
#include "data/sync/SyncEngine.h"
#include "data/sync/SynchronizeJob.h"
#include "localData/Annotation.h"
#include "network/HttpStatus.h"
#include "remote/ApiError.h"
#include "remote/OpenApiAnnotations.h"
#include "remote/RemoteAnnotation.h"
#include "remote/RemoteEnums.h"

class AnnotationMapper;
class AnnotationService;
class AnnotationsService;
class RemoteDataStore;
class StickyNoteConflictResolver;
class SyncAction;
class SyncDriver;
class SyncEngineAction;
class SyncTokenMapper;

Q_DECLARE_OPAQUE_POINTER(StickyNoteConflictResolver *)

// Keeps the library's highlights and sticky notes in step with the web
// service: the sync record (status and server revision) of every annotation,
// in memory and in the annotation sync tables, following the local changes
// that the annotation store announces; and the five annotation steps of a
// sync, which fetch and merge the server's changes and send the local ones.
// GUI thread only.
class AnnotationSyncEngine : public QObject, public SyncEngine
{
    Q_OBJECT

public:
    struct SyncData
    {
        RemoteEnums::RemoteStatusType status = RemoteEnums::ObjectUnchanged;
        quint64 revision = 0;
    };

    AnnotationSyncEngine(AnnotationMapper *mapper,
                         QExplicitlySharedDataPointer<SyncTokenMapper> tokens,
                         RemoteDataStore *store, QObject *parent = nullptr);
    ~AnnotationSyncEngine() override;

    QHash<SynchronizeJob::Action, SyncAction *> syncActionQueue() const override;
    void performAction(const SynchronizeJob::Action &action) override;

    void setSyncDriver(SyncDriver *driver);
    SyncDriver *syncDriver() const { return m_syncDriver; }
    void actionDone(SyncAction *action);
    void actionFailed(SyncAction *action, const ApiError &error);

    // True when a record is held and the server knows the annotation.
    bool isSynced(const QString &uuid) const;
    // {ObjectUnchanged, 0} when no record is held.
    SyncData syncData(const QString &uuid) const;
    bool hasSyncData(const QString &uuid) const { return m_syncData.contains(uuid); }
    QSet<QString> getAllLocalIds() const;
    void loadSyncStatus();
    void saveSyncData(const QString &uuid, Annotation::Type type);
    void removeSyncData(const QString &uuid, Annotation::Type type);

    bool canSyncChanges(Annotation::Pointer annotation) const;
    // Of the place the annotation's creation sends; never 0.
    static quint64 creationFingerprint(const Annotation::Pointer &annotation);
    QList<RemoteAnnotation>
    syncableAnnotationsWithStatus(RemoteEnums::RemoteStatusType status) const;
    // Leaves out (and logs) annotations that may not be sent.
    QList<RemoteAnnotation> remoteAnnotations(const QStringList &uuids) const;
    // Every synced group's server uuid, then "" for the personal library.
    QStringList groupUuids() const;

    void setAnnotationService(AnnotationService *service);
    AnnotationService *annotationService() const { return m_annotationService; }
    // Forgets the record and its row: the document took the annotation along.
    void notifyDocumentRemoved(Annotation::Pointer annotation);
    // Writes the record it holds of the annotation anew: the commit that
    // carried its row failed.
    void saveSyncDataAgain(const Annotation::Pointer &annotation);

public slots:
    void notifyAdded(Annotation::Pointer annotation);
    void notifyModified(Annotation::Pointer annotation);
    void notifyRemoved(Annotation::Pointer annotation);
    // Fetches and merges the server's changes outside a sync run.
    void sync();
    void clearSyncDriver();
    void progressChanged(int processed, int total);
    void onSyncCancelled();

signals:
    void addedOnServer(Annotation::Pointer annotation, Document::Pointer document);
    void updatedOnServer(Annotation::Pointer annotation);
    void removedOnServer(QString uuid);
    void changeId(QString oldUuid, QString newUuid);
    void conflictResolutionRequested(StickyNoteConflictResolver *resolver);
    void requestPushSync();

private slots:
    void getAnnotationsResult(const QString &groupUuid, const QList<RemoteAnnotation> &annotations);
    void getAnnotationsFailed(const QString &groupUuid, const ApiError &error);
    void getAnnotationsDeletedResult(const QString &groupUuid,
                                     const QList<QString> &annotationUuids);
    void getAnnotationsDeletedFailed(const QString &groupUuid, const ApiError &error);
    void gotRemovedOnServer(const QStringList &annotationUuids);
    void removeAnnotationOnServerResult(const QString &uuid);
    void removeAnnotationOnServerFailed(const QString &uuid, const ApiError &error);
    void createAnnotationOnServerResult(const QString &uuid, const RemoteAnnotation &created);
    void createAnnotationOnServerFailed(const QString &uuid, const ApiError &error);
    void modifyAnnotationOnServerResult(const QString &uuid, const RemoteAnnotation &modified);
    void modifyAnnotationOnServerFailed(const QString &uuid, const ApiError &error);

private:
    void loadSyncStatus(Annotation::Type type);
    SyncAction *stepAction(SynchronizeJob::Action action) const;

    void getAllAnnotations();
    void getAllDeletedAnnotations();
    // One request per group uuid, each pending until answered.
    void askEveryGroup(void (AnnotationsService::*request)(const QString &));
    void unlink();
    void create();
    void update();
    // Sends every syncable record of the status, one request each.
    void sendRecords(SynchronizeJob::Action action, RemoteEnums::RemoteStatusType status);
    void checkIfDone(SynchronizeJob::Action action);
    // Merges what the listings brought, then moves their groups' tokens on.
    void mergeReceivedAnnotations();

    // False when nothing was saved (restart, unresolved conflicts, failed commit).
    bool saveAnnotations(const QList<RemoteAnnotation> &annotations);
    bool hasServerChanges(Annotation::Pointer local, Annotation::Pointer server) const;
    // The uuid of the document's recorded annotation whose creation made the
    // server's annotation; empty when there is none.
    QString ownCreation(Annotation::Pointer server, Document::Pointer document) const;
    void saveNewAnnotationFromServer(Annotation::Pointer annotation, Document::Pointer document,
                                     quint64 revision);
    // Applies deletions made on the server; true when they were committed.
    bool removeDeletedOnServer(const QList<QString> &annotationUuids);

    void unlinkLocalData(const QList<RemoteAnnotation> &records);
    void updated(const QList<RemoteAnnotation> &records);
    void updateIdForCreatedAnnotation(Annotation::Pointer created, const QString &oldUuid,
                                      quint64 revision);
    // A creation answered after the annotation was deleted here.
    void recordServerCopyAsRemoved(const RemoteAnnotation &created);
    void saveLastSyncedContents(Annotation::Pointer annotation);

    // Creations whose answer may be lost. While an annotation waits for its
    // creation's answer, its record's revision holds a fingerprint of the
    // place the creation went out with (0: not sent), so that the server's
    // copy is recognised after a crash also when it was moved or deleted
    // since. One deleted meanwhile stays, unlinked, as a deleted creation.
    // One whose answer never came is not sent again until a listing of its
    // group shows whether the server made it.
    void markCreationSent(const Annotation::Pointer &annotation);
    // A sent creation whose answer is lost or came too late.
    void doubtCreation(const QString &uuid);
    // A creation the server will never make (its document is gone there):
    // kept here, marked in its record's revision, and not sent again until
    // the user changes it. One deleted meanwhile is forgotten.
    void refuseCreation(const QString &uuid, const ApiError &error);
    bool isDeletedCreation(const QString &uuid) const;
    // The server made it: its copy waits as a deletion still to be sent, and
    // the local annotation is forgotten.
    void takeUpDeletedCreation(const RemoteAnnotation &serverCopy, const QString &localUuid);
    // After a saved listing of the groups, their creations in doubt that it
    // did not bring were never made: a deleted one is forgotten, the others
    // wait to be sent again.
    void settleCreationsInDoubt(const QStringList &groups);

    AnnotationService *m_annotationService = nullptr;
    AnnotationMapper *m_annotationMapper;
    SyncDriver *m_syncDriver = nullptr;
    RemoteDataStore *m_remoteDataStore;
    QHash<QString, SyncData> m_syncData;
    // The annotation whose server version is being applied.
    QString m_updatingUuid;
    SyncEngineAction *m_getAnnotationsAction;
    SyncEngineAction *m_unlinkAnnotationsAction;
    SyncEngineAction *m_createAnnotationsAction;
    SyncEngineAction *m_updateAnnotationsAction;
    SyncEngineAction *m_getRemovedAnnotationsAction;
    QExplicitlySharedDataPointer<SyncTokenMapper> m_syncTokenMapper;
    QList<RemoteAnnotation> m_receivedAnnotations;
    // The groups whose listing brought m_receivedAnnotations: their tokens
    // move on once those are saved.
    QStringList m_receivedGroups;
    QStringList m_completedKeys;
    QHash<QString, RemoteAnnotation> m_pendingRequests;
    // Annotations edited while their creation or update was on its way: the
    // server's answer does not carry that edit, so it stays to be sent.
    QSet<QString> m_changedInFlight;
    // Creations sent whose answer never came: the server may hold them.
    QSet<QString> m_creationsInDoubt;
    QSet<QString> m_creationsInDoubtAtListing;
    // Creations sent and not yet answered, whichever step waits for them.
    QSet<QString> m_creationsInFlight;
};

QList<OpenApiAnnotations::AnnotationOperationResult>
filterAnnotationsByStatus(const QList<OpenApiAnnotations::AnnotationOperationResult> &results,
                          bool successful);
QList<RemoteAnnotation>
filterSuccessfulAnnotations(const QList<OpenApiAnnotations::AnnotationOperationResult> &results);
QList<OpenApiAnnotations::AnnotationOperationResult>
filterFailedAnnotations(const QList<OpenApiAnnotations::AnnotationOperationResult> &results);
QList<OpenApiAnnotations::AnnotationOperationResult>
filterAnnotationsWithHttpError(const QList<OpenApiAnnotations::AnnotationOperationResult> &results,
                               HttpStatus::Status status);
QList<RemoteAnnotation>
convertToRemoteAnnotation(const QList<OpenApiAnnotations::AnnotationOperationResult> &results);
