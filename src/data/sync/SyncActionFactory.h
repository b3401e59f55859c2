#pragma once

#include <QExplicitlySharedDataPointer>
#include <QSharedPointer>
#include <QString>

#include "data/sync/SynchronizeJob.h"

class AnnotationSyncEngine;
class AppFeatures;
class FilesSyncProcessor;
class DocumentFileDatabaseOperations;
class DocumentRemoteIdMapper;
class DocumentsSyncProcessor;
class FilesSyncProcessorPerGroup;
class FoldersSyncProcessor;
class GroupsSyncProcessor;
class Organizer;
class SyncAction;
class SyncDriver;
class SyncErrorHandler;
class SyncTokenMapper;

// Builds the action object of a sync step for a group; holds what the
// actions need, set once by the synced library store.
class SyncActionFactory
{
public:
    SyncActionFactory();
    virtual ~SyncActionFactory();

    // The action for the step and group, a child of the driver; null when
    // this factory has none for the step.
    virtual SyncAction *createSyncAction(SynchronizeJob::Action action, SyncDriver *driver,
                                         const QString &groupUuid) const = 0;

    void setParameters(QExplicitlySharedDataPointer<SyncTokenMapper> syncTokenMapper,
                       DocumentsSyncProcessor *documentsProcessor,
                       GroupsSyncProcessor *groupsProcessor, FoldersSyncProcessor *foldersProcessor,
                       const QSharedPointer<FilesSyncProcessorPerGroup> &filesSyncProcessors,
                       DocumentRemoteIdMapper *documentRemoteIdMapper,
                       DocumentFileDatabaseOperations *fileDatabaseOperations,
                       QSharedPointer<Organizer> organizer,
                       AnnotationSyncEngine *annotationSyncEngine, SyncErrorHandler *errorHandler,
                       AppFeatures *appFeatures);

    // The group's processor, kept by the per-group processors; null before
    // the parameters are set.
    QSharedPointer<FilesSyncProcessor> filesSyncProcessorForGroup(const QString &groupUuid) const;

protected:
    QExplicitlySharedDataPointer<SyncTokenMapper> m_syncTokenMapper;
    DocumentsSyncProcessor *m_documentsProcessor = nullptr;
    GroupsSyncProcessor *m_groupsProcessor = nullptr;
    FoldersSyncProcessor *m_foldersProcessor = nullptr;
    QSharedPointer<FilesSyncProcessorPerGroup> m_filesSyncProcessors;
    DocumentRemoteIdMapper *m_documentRemoteIdMapper = nullptr;
    DocumentFileDatabaseOperations *m_fileDatabaseOperations = nullptr;
    QSharedPointer<Organizer> m_organizer;
    AnnotationSyncEngine *m_annotationSyncEngine = nullptr;
    SyncErrorHandler *m_errorHandler = nullptr;
    AppFeatures *m_appFeatures = nullptr;
};
