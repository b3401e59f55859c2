/*
 * Forwards its arguments to the base class and adds no behaviour.
 */
#include "data/sync/FoldersSyncAction.h"

#include "data/sync/SyncDriver.h"

FoldersSyncAction::FoldersSyncAction(SyncDriver *driver, SynchronizeJob::Action action)
    : SyncAction(driver, driver, action)
{ }

#include "moc_FoldersSyncAction.cpp"
