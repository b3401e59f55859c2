#pragma once

#include "data/sync/SyncAction.h"
#include "remote/ApiError.h"

class DocumentsSyncProcessor;

// The common part of the document download and upload steps: the store's
// documents side, and a failed request ending the step.
class DocumentsBaseSyncAction : public SyncAction
{
    Q_OBJECT

public:
    DocumentsBaseSyncAction(SynchronizeJob::Action action, DocumentsSyncProcessor *processor,
                            SyncDriver *driver);

protected slots:
    void documentsError(const ApiError &error);

protected:
    DocumentsSyncProcessor *m_processor;
};
