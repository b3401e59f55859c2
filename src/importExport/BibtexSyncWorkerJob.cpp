#include "importExport/BibtexSyncWorkerJob.h"

#include "data/DataStoreService.h"

BibtexSyncWorkerJob::BibtexSyncWorkerJob(DataStoreService *service)
    : m_service(service)
{ }

bool BibtexSyncWorkerJob::isCanceled() const
{
    return WorkerJob::isCanceled() || m_service->isCanceled();
}

// The service does the work itself; the job only carries the cancel.
void BibtexSyncWorkerJob::run() { }

#include "moc_BibtexSyncWorkerJob.cpp"
