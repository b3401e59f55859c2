#pragma once

#include <QExplicitlySharedDataPointer>
#include <QHash>
#include <QList>
#include <QScopedPointer>
#include <QSharedPointer>

#include "data/DataStore.h"
#include "data/SyncTokenMapper.h"
#include "data/Document.h"
#include "data/sync/SyncService.h"
#include "localData/Annotation.h"
#include "openapi/OApiAnnotationResult.h"
#include "remote/ApiError.h"
#include "remote/NetworkIdTracker.h"
#include "remote/RemoteAnnotation.h"
#include "services/annotations/AnnotationsPageBatch.h"
#include "services/annotations/ServiceBatch.h"
#include "shared/sqlite/SqliteDatabase.h"

class AnnotationSyncEngine;
class OApiRequestAnnotations;

// The process-wide service through which the highlights and sticky notes of
// the synced library meet the web service: it tracks the annotations that
// may be synchronised, writes their local changes back, and sends the
// annotation calls of the annotation sync. Lives on the GUI thread; every
// answer of a single call comes from inside the request's delivery, so
// receivers take the result signals queued.
class AnnotationsService : public SyncService
{
    Q_OBJECT

public:
    using Pointer = QExplicitlySharedDataPointer<AnnotationsService>;

    // A substitute when one is installed, else the process's own service.
    static Pointer instance();
    static void setOverwritten(Pointer substitute);
    ~AnnotationsService() override;

    // The listings answer without moving the groups' tokens on: the caller
    // stores them here once it saved what they brought, so that changes it
    // could not apply are listed again by the next sync.
    void saveSyncTokens(SyncTokenMapper::TokenType type, const QStringList &groupUuids);

signals:
    void getAnnotationsOnServerForGroupResult(const QString &groupUuid,
                                              const QList<RemoteAnnotation> &annotations);
    void getAnnotationsOnServerForGroupFailed(const QString &groupUuid, const ApiError &error);
    void getAnnotationsDeletedOnServerForGroupResult(const QString &groupUuid,
                                                     const QList<QString> &annotationUuids);
    void getAnnotationsDeletedOnServerForGroupFailed(const QString &groupUuid,
                                                     const ApiError &error);
    void createAnnotationOnServerResult(const QString &uuid, const RemoteAnnotation &annotation);
    void createAnnotationOnServerFailed(const QString &uuid, const ApiError &error);
    void removeAnnotationOnServerResult(const QString &uuid);
    void removeAnnotationOnServerFailed(const QString &uuid, const ApiError &error);
    void modifyAnnotationOnServerResult(const QString &uuid, const RemoteAnnotation &annotation);
    void modifyAnnotationOnServerFailed(const QString &uuid, const ApiError &error);
    void getAnnotationResult(const QString &uuid, const RemoteAnnotation &annotation);
    void getAnnotationFailed(const QString &uuid);
    void createAnnotationsOnServerResult(const QHash<QString, RemoteAnnotation> &successes,
                                         const QHash<QString, ApiError> &failures);
    void removeAnnotationsOnServerResult(const QList<QString> &successes,
                                         const QHash<QString, ApiError> &failures);
    void annotationCreated(const QString &uuid);
    void annotationRemoved(const QString &uuid);
    void annotationModified(const QString &uuid);

public slots:
    void sync() override;
    void cancel() override;
    void getAnnotationsOnServerForGroup(const QString &groupUuid);
    void getAnnotationsDeletedOnServerForGroup(const QString &groupUuid);
    void createAnnotationOnServer(const RemoteAnnotation &annotation);
    void removeAnnotationOnServer(const RemoteAnnotation &annotation);
    void modifyAnnotationOnServer(const RemoteAnnotation &annotation);
    // Answers before it returns: getAnnotationResult when the uuid is
    // tracked, getAnnotationFailed otherwise.
    void getAnnotation(const QString &uuid);
    void createAnnotationsOnServer(const QList<QString> &uuids);
    void removeAnnotationsOnServer(const QList<QString> &uuids);
    // Stops tracking the annotations of a document that left the library.
    void onDocumentRemoved(const Document::Pointer &document);
    // Starts tracking a new annotation of the document when it may be synced.
    void onAnnotationCreated(const Annotation::Pointer &annotation,
                             const Document::Pointer &document);

private slots:
    void onAnnotationRemoved(const Annotation::Pointer &annotation);
    void onAnnotationModified(const Annotation::Pointer &annotation);
    void
    getAnnotationsOnServerForGroupResultInternal(const QString &groupUuid,
                                                 const QList<OApiAnnotationResult> &annotations);
    void getAnnotationsDeletedOnServerForGroupResultInternal(
            const QString &groupUuid, const QList<OApiAnnotationResult> &annotations);
    void createAnnotationOnServerResultInternal(const OApiAnnotationResult &annotation);
    void createAnnotationOnServerFailedInternal(const ApiError &error);
    void modifyAnnotationOnServerResultInternal(const OApiAnnotationResult &annotation);
    void modifyAnnotationOnServerFailedInternal(const ApiError &error);
    void removeAnnotationOnServerResultInternal();
    void removeAnnotationOnServerFailedInternal(const ApiError &error);
    void onBatchFinished(const ServiceBatch::Pointer &batchCompleted);
    void onDatabaseChanged(const SqliteDatabase::Pointer &newDatabase);
    void onDataStoreChanged();

protected:
    AnnotationsService();

private:
    friend class AnnotationSyncEngine;

    RemoteAnnotation getRemoteAnnotationFromAnnotation(Annotation::Pointer annotation,
                                                       quint64 revision);
    void track(const QString &uuid, const RemoteAnnotation &record);
    // Kept until its finished() arrives.
    void holdBatch(const ServiceBatch::Pointer &batch);
    using PageResult
            = void (AnnotationsService::*)(const QString &, const QList<OApiAnnotationResult> &);
    using PageFailure = void (AnnotationsService::*)(const QString &, const ApiError &);
    // Starts a listing of the group's annotations: its result goes to
    // result, its failure to the signal failure.
    void startPageBatch(const AnnotationsPageBatch::Pointer &batch, PageResult result,
                        PageFailure failure);
    // Keeps a completed listing for saveSyncTokens.
    void holdReceivedToken(AnnotationsPageBatch *listing);
    // The tracker of the answer being delivered; removed from the waiting ones.
    QExplicitlySharedDataPointer<NetworkIdTracker> takeDeliveredTracker();
    QExplicitlySharedDataPointer<NetworkIdTracker> sendTagged(const QString &uuid);

    QScopedPointer<OApiRequestAnnotations> m_request;
    QList<ServiceBatch::Pointer> m_batches;
    QHash<QString, RemoteAnnotation> m_annotations;
    QList<QExplicitlySharedDataPointer<NetworkIdTracker>> m_trackers;
    QHash<QString, int> m_documentIds;
    QHash<QPair<int, QString>, AnnotationsPageBatch::Pointer> m_receivedTokens;
};
