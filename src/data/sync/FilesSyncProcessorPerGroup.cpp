/*
 * Hands out one shared processor per group uuid, creating it on the first request and returning
 * the same instance afterwards. Callers that ask for the same uuid therefore work on the same
 * pending lists.
 */
#include "data/sync/FilesSyncProcessorPerGroup.h"

#include "data/sync/FilesSyncProcessorImpl.h"

FilesSyncProcessorPerGroup::FilesSyncProcessorPerGroup(SyncErrorHandler *errorHandler,
                                                       GroupsSyncProcessor *groupsSyncProcessor)
    : m_errorHandler(errorHandler)
    , m_groupsSyncProcessor(groupsSyncProcessor)
{
    filesSyncProcessorForGroup(QString());
}

QSharedPointer<FilesSyncProcessor>
FilesSyncProcessorPerGroup::filesSyncProcessorForGroup(const QString &groupUuid)
{
    auto found = m_processors.constFind(groupUuid);
    if (found != m_processors.constEnd())
        return found.value();
    QSharedPointer<FilesSyncProcessor> processor(
            new FilesSyncProcessorImpl(m_errorHandler, m_groupsSyncProcessor));
    // The hash keeps its own reference, so the processor stays alive when callers release theirs.
    m_processors.insert(groupUuid, processor);
    return processor;
}
