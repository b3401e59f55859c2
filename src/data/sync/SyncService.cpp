/*
 * Connects sync completion to a virtual cache refresh, which does nothing unless overridden.
 */
#include "SyncService.h"

SyncService::SyncService()
{
    connect(this, &SyncService::syncComplete, this, &SyncService::refreshCaches);
}

SyncService::~SyncService() = default;

void SyncService::refreshCaches(bool isSucceeded)
{
    Q_UNUSED(isSucceeded)
}

#include "moc_SyncService.cpp"
