#include "DocumentsBaseSyncAction.h"

#include "data/sync/SyncDriver.h"

DocumentsBaseSyncAction::DocumentsBaseSyncAction(SynchronizeJob::Action action,
                                                 DocumentsSyncProcessor *processor,
                                                 SyncDriver *driver)
    : SyncAction(driver, driver, action)
    , m_processor(processor)
{
    qRegisterMetaType<ApiError>("ApiError");
}

void DocumentsBaseSyncAction::documentsError(const ApiError &error)
{
    driver()->actionFailed(this, error);
}

#include "moc_DocumentsBaseSyncAction.cpp"
