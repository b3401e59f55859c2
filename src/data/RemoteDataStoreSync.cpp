// Running the sync: starting and cancelling it, the hourly sync, its errors,
// the server's feature flags and clearing the personal library.
#include "data/RemoteDataStore.h"

#include "data/DataCleaner.h"
#include "data/SyncedEventLog.h"
#include "data/sync/FilesSyncProcessor.h"
#include "data/sync/FilesSyncProcessorPerGroup.h"
#include "data/sync/RecentlyReadService.h"
#include "data/sync/SyncError.h"
#include "localData/EventLog.h"
#include "remote/ApiClearPersonalGroupTasklet.h"
#include "remote/RemoteFilesProxy.h"
#include "remote/ServiceStatusRequest.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/Settings.h"
#include "shared/sqlite/SqlTransaction.h"

namespace {

const int AutoSyncInterval = 3600000;

const QString coloredAnnotationFeatureFlag = QStringLiteral("corvanta.dorazer.colored_annotations");
const QString groupsOverviewAnnotationFeatureFlag
        = QStringLiteral("corvanta.dorazer.groups_overview");
const QString groupsMembersAnnotationFeatureFlag
        = QStringLiteral("corvanta.dorazer.groups_members");

bool syncEveryHour()
{
    return Settings::global()->value(Settings::Feature_SyncEveryHour).toBool();
}

} // namespace

// Sync

void RemoteDataStore::scheduleSync()
{
    if (m_syncManager && isOpen())
        m_syncManager->scheduleSync();
}

void RemoteDataStore::sync(const SyncManager::SyncType &type)
{
    // A library that failed to open runs on a throw-away database: syncing
    // it would send the server edits the user was told are not kept.
    if (!m_syncManager || !isOpen())
        return;
    if (m_recentlyReadService)
        m_recentlyReadService->sync();
    m_foldersPendingUpdate.clear();
    // A request made while a sync runs joins it, with what failed so far.
    if (!isSyncing())
        countFailedCommitsFromNow();
    // Cleared only after a sync that succeeded: a library left marked is
    // repaired when it is next opened. Committed on its own, so that a mark
    // that never reached the file fails the sync as its other writes do.
    {
        SqlTransaction transaction(m_database);
        DataCleaner::markForRepair(m_database);
    }
    m_syncManager->sync(type);
}

void RemoteDataStore::syncAll()
{
    m_autoSyncTimer->stop();
    if (!isOpen())
        return;
    auto *status = new ServiceStatusRequest(QUrl());
    connect(status, &ServiceStatusRequest::serviceStatusUpdate, this, &RemoteDataStore::firstError);
    connect(status, &ServiceStatusRequest::finished, status, &QObject::deleteLater);
    status->checkStatus();
    sync(SyncManager::FullSync);
}

void RemoteDataStore::syncGroups()
{
    sync(SyncManager::GroupsAndFoldersSync);
}

void RemoteDataStore::pushSync()
{
    sync(SyncManager::PushSync);
}

bool RemoteDataStore::isSyncing() const
{
    return m_syncManager && m_syncManager->isSyncing();
}

void RemoteDataStore::syncHasFinished()
{
    m_downloadedGroups.clear();
    if (SyncedEventLog *log = syncedEventLog())
        log->sendEventLog();
    if (syncEveryHour())
        resumeAutoHourlySync(true);
    if (m_syncManager && m_syncManager->syncSucceeded()) {
        // Said when it fails, as any write; the library is then repaired
        // once more at its next opening, and nothing is lost.
        SqlTransaction transaction(m_database);
        DataCleaner::unmarkForRepair(m_database);
    }
    // A run that follows (one asked for meanwhile) starts afresh.
    countFailedCommitsFromNow();
    emit syncFinished();
}

void RemoteDataStore::countFailedCommitsFromNow()
{
    if (!isOpen())
        return;
    m_failedCommitsAtSyncStart = m_database->failedCommits();
}

// What the steps of a run applied (the server's documents, folders, groups,
// the links and versions of what they sent) is in the file only once its
// commit was made: a run with a commit that failed is no success, its "since"
// tokens stayed where they were (see SyncTokenMapper), and the next run
// fetches and sends again what the failed commit took along. The server's
// records carry the local uuids of the documents sent, so a creation whose
// answer was lost is taken up again by the next run's download.
Option<SyncError> RemoteDataStore::unsavedSyncChanges()
{
    if (!isOpen())
        return {};
    commitAutoTransaction();
    if (m_database->failedCommits() == m_failedCommitsAtSyncStart)
        return {};
    // The mark set as the run began may have gone with the failed commit.
    SqlTransaction transaction(m_database);
    DataCleaner::markForRepair(m_database);
    return SyncError(QStringLiteral("changes of the sync were not saved to the local database"));
}

void RemoteDataStore::cancelSync()
{
    if (!isSyncing())
        return;
    m_syncManager->abortSync(QStringLiteral("sync cancelation requested"));
    unmarkForRepairAfterStop();
    // Every group's transfers stop, not only those of the personal library.
    QStringList groupUuids = m_remoteUuidToGroup.keys();
    if (!groupUuids.contains(QString()))
        groupUuids.prepend(QString());
    for (const QString &uuid : qAsConst(groupUuids)) {
        const QSharedPointer<FilesSyncProcessor> processor
                = m_filesSyncProcessor->filesSyncProcessorForGroup(uuid);
        if (processor && processor->remoteFilesProxy())
            processor->remoteFilesProxy()->cancel();
    }
}

// A sync stopped on request (the user, the quit) ends between two of its
// steps, each of which wrote all it had or nothing: what was not sent is
// still marked as changed and goes with the next sync, so the library needs
// no repair when it is next opened.
void RemoteDataStore::unmarkForRepairAfterStop()
{
    if (isOpen())
        DataCleaner::unmarkForRepair(m_database);
}

SyncNotification::Severity RemoteDataStore::processError(const SyncError &error)
{
    return processError(QSharedPointer<SyncNotification>(
            new SyncNotification(error, SyncNotification::CorvantaProvider)));
}

SyncNotification::Severity
RemoteDataStore::processError(const QSharedPointer<SyncNotification> &notification)
{
    LOG << "sync error" << notification->text();
    if (isSyncing())
        emit firstError(notification);
    emit error(notification->text(), notification->detailsText(), notification->severity());
    return notification->severity();
}

void RemoteDataStore::reportNonFatalError(const SyncError &syncError)
{
    Event event(Event::SyncError);
    syncError.saveToEvent(event);
    if (EventLog *log = eventLog())
        log->recordEvent(event);
    emit firstError(QSharedPointer<SyncNotification>(new SyncNotification(
            SyncNotification::Unknown, syncError.toString(), QString(),
            SyncNotification::UserWarningNotFatal, SyncNotification::CorvantaProvider)));
}

// Sync control

void RemoteDataStore::resumeAutoHourlySync(bool restart)
{
    if (!syncEveryHour())
        return;
    LOG << "Automatic Sync timer: Starting";
    if (restart || m_autoSyncRemainingTime <= 0)
        m_autoSyncTimer->start(AutoSyncInterval);
    else
        m_autoSyncTimer->start(m_autoSyncRemainingTime);
    if (!restart)
        m_autoSyncRemainingTime = 0;
}

void RemoteDataStore::suspendAutoHourlySync()
{
    if (!syncEveryHour())
        return;
    LOG << "Automatic Sync timer: Suspended";
    m_autoSyncRemainingTime = m_autoSyncTimer->remainingTime();
    m_autoSyncTimer->stop();
}

void RemoteDataStore::resetLastSyncTokens()
{
    LOG << "resetting last sync state";
    m_syncTokenMapper->resetAll();
}

void RemoteDataStore::enableFeatures(const QHash<QString, bool> &features)
{
    Settings *settings = Settings::global();
    // Every sync hands over the same flags. Writing one that reads the same
    // already would still rewrite and flush the settings file, on the
    // window's thread, while an import may be filing.
    const auto keep = [settings](Settings::Key key, bool enabled) {
        if (settings->storageMode(key) == Settings::PersistentStorage
            && settings->value(key).toBool() == enabled)
            return;
        settings->setValue(key, enabled, Settings::PersistentStorage, Settings::SyncLater);
    };
    if (features.contains(coloredAnnotationFeatureFlag))
        keep(Settings::Feature_ColoredAnnotations, features.value(coloredAnnotationFeatureFlag));
    keep(Settings::Feature_GroupsShowOverview, features.contains(groupsOverviewAnnotationFeatureFlag));
    keep(Settings::Feature_GroupsShowMembers, features.contains(groupsMembersAnnotationFeatureFlag));
}

void RemoteDataStore::clearPersonal()
{
    m_clearingPersonalStatus = 0;
    m_clearPersonalTasklet = QSharedPointer<ApiClearPersonalGroupTasklet>(
            new ApiClearPersonalGroupTasklet(nullptr), &QObject::deleteLater);
    ApiClearPersonalGroupTasklet *tasklet = m_clearPersonalTasklet.data();
    connect(tasklet, &ApiClearPersonalGroupTasklet::clearedPersonalGroup, this,
            &RemoteDataStore::remoteGroupsClearedPersonal);
    connect(tasklet, &ApiClearPersonalGroupTasklet::clearPersonalFailed, this,
            &RemoteDataStore::remoteGroupsClearPersonalError);
    connect(tasklet, &ApiClearPersonalGroupTasklet::clearedPersonalStatus, this,
            &RemoteDataStore::clearedPersonalStatus);
    connect(tasklet, &ApiClearPersonalGroupTasklet::clearPersonalCanceled, this,
            &RemoteDataStore::remoteGroupsClearPersonalCanceled);
    tasklet->run();
}

void RemoteDataStore::cancelClearPersonal()
{
    if (m_clearPersonalTasklet)
        m_clearPersonalTasklet->cancel();
}

void RemoteDataStore::remoteGroupsClearedPersonal()
{
    m_clearingPersonalStatus = 1;
    emit clearedPersonalGroup();
}

void RemoteDataStore::remoteGroupsClearPersonalError(ApiError error)
{
    emit clearedPersonalError(error);
    m_clearingPersonalStatus = 2;
    processError(SyncError(error));
}

void RemoteDataStore::remoteGroupsClearPersonalCanceled()
{
    // The reset dialog waits while the status is 0: a cancelled clear did
    // not clear the library, so it ends like a failed one.
    m_clearingPersonalStatus = 2;
    emit clearPersonalCanceled();
}
