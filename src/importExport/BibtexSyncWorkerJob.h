#pragma once

#include "shared/jobs/WorkerJob.h"

class DataStoreService;

// The job handed to every export of one BibTeX sync run, so that the export
// stops between entries once the service is cancelled. Never shown.
class BibtexSyncWorkerJob : public WorkerJob
{
    Q_OBJECT

public:
    explicit BibtexSyncWorkerJob(DataStoreService *service);

    bool isCanceled() const override;
    void run() override;

private:
    DataStoreService *m_service;
};
