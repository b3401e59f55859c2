/*
 * Stores the collaborators that concrete factories need for the step objects they create.
 * setParameters() has to come before the first step is created, because until then the pointers
 * are null.
 */
#include "data/sync/SyncActionFactory.h"

#include "data/SyncTokenMapper.h"
#include "data/sync/FilesSyncProcessor.h"
#include "data/sync/FilesSyncProcessorPerGroup.h"

SyncActionFactory::SyncActionFactory() = default;

SyncActionFactory::~SyncActionFactory() = default;

void SyncActionFactory::setParameters(
        QExplicitlySharedDataPointer<SyncTokenMapper> syncTokenMapper,
        DocumentsSyncProcessor *documentsProcessor, GroupsSyncProcessor *groupsProcessor,
        FoldersSyncProcessor *foldersProcessor,
        const QSharedPointer<FilesSyncProcessorPerGroup> &filesSyncProcessors,
        DocumentRemoteIdMapper *documentRemoteIdMapper,
        DocumentFileDatabaseOperations *fileDatabaseOperations, QSharedPointer<Organizer> organizer,
        AnnotationSyncEngine *annotationSyncEngine, SyncErrorHandler *errorHandler,
        AppFeatures *appFeatures)
{
    // The raw pointers are borrowed: the factory does not delete them, so their targets must
    // outlive its use of them. The shared ones are kept alive by it. A second call replaces all of
    // them.
    m_syncTokenMapper = syncTokenMapper;
    m_documentsProcessor = documentsProcessor;
    m_groupsProcessor = groupsProcessor;
    m_foldersProcessor = foldersProcessor;
    m_filesSyncProcessors = filesSyncProcessors;
    m_documentRemoteIdMapper = documentRemoteIdMapper;
    m_fileDatabaseOperations = fileDatabaseOperations;
    m_organizer = organizer;
    m_annotationSyncEngine = annotationSyncEngine;
    m_errorHandler = errorHandler;
    m_appFeatures = appFeatures;
}

QSharedPointer<FilesSyncProcessor>
SyncActionFactory::filesSyncProcessorForGroup(const QString &groupUuid) const
{
    // Before setParameters() there is nothing to ask, so the caller gets a null pointer and has to
    // check for it.
    if (!m_filesSyncProcessors)
        return {};
    return m_filesSyncProcessors->filesSyncProcessorForGroup(groupUuid);
}
