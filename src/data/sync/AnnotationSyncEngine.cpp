#include "data/sync/AnnotationSyncEngine.h"

#include "data/AnnotationMapper.h"
#include "data/SyncTokenMapper.h"
#include "shared/log/ApplicationLog.h"

AnnotationSyncEngine::AnnotationSyncEngine(AnnotationMapper *mapper,
                                           QExplicitlySharedDataPointer<SyncTokenMapper> tokens,
                                           RemoteDataStore *store, QObject *parent)
    : QObject(parent)
    , m_annotationMapper(mapper)
    , m_remoteDataStore(store)
    , m_syncTokenMapper(tokens)
{
    loadSyncStatus(Annotation::HighlightType);
    loadSyncStatus(Annotation::NoteType);
}

AnnotationSyncEngine::~AnnotationSyncEngine() = default;

void AnnotationSyncEngine::loadSyncStatus(Annotation::Type type)
{
    QHash<QString, RemoteEnums::RemoteStatusType> statuses;
    QHash<QString, quint64> revisions;
    m_annotationMapper->fetchSyncInfo(type, &statuses, &revisions);
    for (auto it = statuses.cbegin(); it != statuses.cend(); ++it)
        m_syncData.insert(it.key(), {it.value(), revisions.value(it.key())});
}

bool AnnotationSyncEngine::isSynced(const QString &uuid) const
{
    const auto it = m_syncData.constFind(uuid);
    return it != m_syncData.constEnd() && it->status != RemoteEnums::ObjectCreated;
}

AnnotationSyncEngine::SyncData AnnotationSyncEngine::syncData(const QString &uuid) const
{
    return m_syncData.value(uuid);
}

void AnnotationSyncEngine::setAnnotationService(AnnotationService *service)
{
    m_annotationService = service;
}

void AnnotationSyncEngine::notifyAdded(Annotation::Pointer annotation)
{
    if (m_syncData.contains(annotation->uuid()))
        return;
    m_syncData.insert(annotation->uuid(), {RemoteEnums::ObjectCreated, 0});
    m_annotationMapper->saveNewSyncInfo(annotation, RemoteEnums::ObjectCreated);
}

void AnnotationSyncEngine::notifyModified(Annotation::Pointer annotation)
{
    // The server's version being applied is no local change.
    if (annotation->uuid() == m_updatingUuid)
        return;
    if (annotation->isReadOnly()) {
        LOG << "attempted to modify an annotation owned by another user" << annotation->uuid()
            << "owned by" << annotation->author();
        return;
    }
    SyncData &data = m_syncData[annotation->uuid()];
    if (data.status == RemoteEnums::ObjectUnchanged) {
        data.status = RemoteEnums::ObjectModified;
        m_annotationMapper->saveSyncInfo(annotation->uuid(), annotation->type(), data.status,
                                         data.revision);
    }
    emit requestPushSync();
}

void AnnotationSyncEngine::notifyRemoved(Annotation::Pointer annotation)
{
    const QString uuid = annotation->uuid();
    SyncData &data = m_syncData[uuid];
    if (data.status == RemoteEnums::ObjectCreated) {
        m_syncData.remove(uuid);
        m_annotationMapper->removeSyncInfo(uuid, annotation->type());
        return;
    }
    // Kept until the server confirms the deletion.
    data.status = RemoteEnums::ObjectRemoved;
    m_annotationMapper->saveSyncInfo(uuid, annotation->type(), data.status, data.revision);
}

void AnnotationSyncEngine::notifyDocumentRemoved(Annotation::Pointer annotation)
{
    m_syncData.remove(annotation->uuid());
    m_annotationMapper->removeSyncInfo(annotation->uuid(), annotation->type());
}
