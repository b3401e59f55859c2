#pragma once

#include <QExplicitlySharedDataPointer>
#include <QHash>
#include <QObject>
#include <QString>

#include "data/Document.h"
#include "localData/Annotation.h"
#include "remote/RemoteEnums.h"

class AnnotationMapper;
class AnnotationService;
class RemoteDataStore;
class StickyNoteConflictResolver;
class SyncTokenMapper;

Q_DECLARE_OPAQUE_POINTER(StickyNoteConflictResolver *)

// Keeps the sync record (status and server revision) of every annotation of
// the library, in memory and in the annotation sync tables, following the
// local changes that the annotation service announces.
class AnnotationSyncEngine : public QObject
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

    // True when a record is held and the server knows the annotation.
    bool isSynced(const QString &uuid) const;
    // {ObjectUnchanged, 0} when no record is held.
    SyncData syncData(const QString &uuid) const;
    bool hasSyncData(const QString &uuid) const { return m_syncData.contains(uuid); }
    void setAnnotationService(AnnotationService *service);
    AnnotationService *annotationService() const { return m_annotationService; }
    // Forgets the record and its row: the document took the annotation along.
    void notifyDocumentRemoved(Annotation::Pointer annotation);

public slots:
    void notifyAdded(Annotation::Pointer annotation);
    void notifyModified(Annotation::Pointer annotation);
    void notifyRemoved(Annotation::Pointer annotation);

signals:
    void addedOnServer(Annotation::Pointer annotation, Document::Pointer document);
    void updatedOnServer(Annotation::Pointer annotation);
    void removedOnServer(QString uuid);
    void conflictResolutionRequested(StickyNoteConflictResolver *resolver);
    void changeId(QString oldUuid, QString newUuid);
    void requestPushSync();

private:
    void loadSyncStatus(Annotation::Type type);

    AnnotationService *m_annotationService = nullptr;
    AnnotationMapper *m_annotationMapper;
    RemoteDataStore *m_remoteDataStore;
    QHash<QString, SyncData> m_syncData;
    // The annotation whose server version is being applied.
    QString m_updatingUuid;
    QExplicitlySharedDataPointer<SyncTokenMapper> m_syncTokenMapper;
};
