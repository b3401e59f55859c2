#include "ui/webViews/JSGroupSettings.h"

#include <QMetaEnum>

#include "data/Folder.h"
#include "data/Group.h"
#include "data/MyPublicationsFilter.h"
#include "data/RemoteDataStore.h"
#include "data/SyncedFilter.h"
#include "shared/log/ApplicationLog.h"
#include "shared/utils/EnumUtils.h"

static QString groupSettingsKeyName(SyncedFilter::SyncPolicy policy)
{
    return QString::fromLatin1(QMetaEnum::fromType<SyncedFilter::SyncPolicy>().valueToKey(policy));
}

static QString groupSettingsKeyName(SyncedFilter::AccessType type)
{
    return QString::fromLatin1(QMetaEnum::fromType<SyncedFilter::AccessType>().valueToKey(type));
}

JSGroupSettings::JSGroupSettings(QObject *parent)
    : JSDataStore(parent)
{ }

void JSGroupSettings::setMyPublicationsFilter(MyPublicationsFilter *filter)
{
    m_myPublicationsFilter = filter;
}

void JSGroupSettings::setAllDocumentsFilter(Filter *filter)
{
    m_allDocumentsFilter = filter;
}

SyncedFilter *JSGroupSettings::syncedFilterFromFolderId(const QString &serverUuid) const
{
    RemoteDataStore *store = remoteDataStore();
    if (!store || serverUuid.isEmpty())
        return nullptr;
    return SyncedFilter::syncedFilter(store->folderFromRemoteUuid(serverUuid));
}

SyncedFilter *JSGroupSettings::syncedFilterFromGroupId(quint64 groupId) const
{
    return SyncedFilter::syncedFilter(groupFromLegacyId(groupId));
}

void JSGroupSettings::sync()
{
    emit modified(false);
    JSDataStore::sync();
}

void JSGroupSettings::closeView()
{
    emit modified(false);
    JSDataStore::closeView();
}

void JSGroupSettings::setSettingsChanged(bool changed)
{
    emit modified(changed);
}

void JSGroupSettings::setFolderAccessType(const QString &serverUuid,
                                          const QString &accessTypeString)
{
    SyncedFilter *folder = syncedFilterFromFolderId(serverUuid);
    const Option<SyncedFilter::AccessType> type
            = EnumUtils::enumValue<SyncedFilter, SyncedFilter::AccessType>(
                    "AccessType", accessTypeString, Option<SyncedFilter::AccessType>(),
                    Qt::CaseInsensitive);
    if (!folder || !type) {
        LOG << "Ignored access type" << accessTypeString << "for folder" << serverUuid;
        return;
    }
    folder->setAccessType(type.value());
}

QString JSGroupSettings::getFolderAccessType(const QString &serverUuid)
{
    SyncedFilter *folder = syncedFilterFromFolderId(serverUuid);
    return folder ? groupSettingsKeyName(folder->accessType()) : QString();
}

void JSGroupSettings::setSyncPolicy(SyncedFilter *filter, const QString &key, const QString &target)
{
    const Option<SyncedFilter::SyncPolicy> policy
            = EnumUtils::enumValue<SyncedFilter, SyncedFilter::SyncPolicy>(
                    "SyncPolicy", key, Option<SyncedFilter::SyncPolicy>(), Qt::CaseInsensitive);
    if (!filter || !policy) {
        LOG << "Ignored sync policy" << key << "for" << target;
        return;
    }
    filter->setSyncDownloadFiles(policy.value() == SyncedFilter::SyncAllFiles);
    filter->setSyncPolicy(policy.value());
}

void JSGroupSettings::setFolderSyncPolicy(const QString &serverUuid,
                                          const QString &accessPolicyString)
{
    setSyncPolicy(syncedFilterFromFolderId(serverUuid), accessPolicyString,
                  QStringLiteral("folder ") + serverUuid);
}

QString JSGroupSettings::getFolderSyncPolicy(const QString &serverUuid)
{
    SyncedFilter *folder = syncedFilterFromFolderId(serverUuid);
    return folder ? groupSettingsKeyName(folder->syncPolicy()) : QString();
}

void JSGroupSettings::setFolderSyncPolicyMyPublications(const QString &syncPolicy)
{
    setSyncPolicy(SyncedFilter::syncedFilter(m_myPublicationsFilter), syncPolicy,
                  QStringLiteral("My Publications"));
}

QString JSGroupSettings::getFolderSyncPolicyMyPublications()
{
    SyncedFilter *filter = SyncedFilter::syncedFilter(m_myPublicationsFilter);
    return filter ? groupSettingsKeyName(filter->syncPolicy()) : QString();
}

void JSGroupSettings::setFolderSyncPolicyMyLibrary(const QString &syncPolicy)
{
    setSyncPolicy(SyncedFilter::syncedFilter(m_allDocumentsFilter), syncPolicy,
                  QStringLiteral("My Library"));
}

QString JSGroupSettings::getFolderSyncPolicyMyLibrary()
{
    SyncedFilter *filter = SyncedFilter::syncedFilter(m_allDocumentsFilter);
    return filter ? groupSettingsKeyName(filter->syncPolicy()) : QString();
}

void JSGroupSettings::setGroupDownloadAttachedFiles(qulonglong groupId, bool download)
{
    SyncedFilter *group = syncedFilterFromGroupId(groupId);
    if (!group) {
        LOG << "Ignored file download setting for unknown group" << groupId;
        return;
    }
    group->setSyncDownloadFiles(download);
}

bool JSGroupSettings::getGroupDownloadAttachedFiles(qulonglong groupId)
{
    SyncedFilter *group = syncedFilterFromGroupId(groupId);
    return group && group->syncDownloadFiles();
}

void JSGroupSettings::setGroupUploadAttachedFiles(qulonglong groupId, bool upload)
{
    SyncedFilter *group = syncedFilterFromGroupId(groupId);
    if (!group) {
        LOG << "Ignored file upload setting for unknown group" << groupId;
        return;
    }
    group->setSyncPolicy(upload ? SyncedFilter::SyncAllFiles
                                : SyncedFilter::SyncFilesInSelectedCollections);
}

bool JSGroupSettings::getGroupUploadAttachedFiles(qulonglong groupId)
{
    SyncedFilter *group = syncedFilterFromGroupId(groupId);
    return group && group->syncPolicy() == SyncedFilter::SyncAllFiles;
}

void JSGroupSettings::setChangeFolderCallback(const QString &callbackCode)
{
    m_changeFolderCallback = callbackCode;
}

void JSGroupSettings::changeFolder()
{
    emit changeFolderSignal();
}

void JSGroupSettings::setDeleteCallback(const QString &deleteCallback)
{
    m_deleteCallback = deleteCallback;
}

void JSGroupSettings::deleteCurrentLocalSharedGroup()
{
    emit deleteCurrentLocalSharedGroupSignal();
}

bool JSGroupSettings::myLibraryAttachedFilesLocallyModified()
{
    RemoteDataStore *store = remoteDataStore();
    return store && store->personalLibraryHasAttachmentChanges();
}

bool JSGroupSettings::groupAttachmentFilesLocallyModified(qulonglong groupId)
{
    RemoteDataStore *store = remoteDataStore();
    return store && store->sharedGroupHasAttachmentChanges(groupId);
}

bool JSGroupSettings::attachedFilesLocallyModified()
{
    RemoteDataStore *store = remoteDataStore();
    return store && store->libraryHasAttachmentChanges();
}

#include "moc_JSGroupSettings.cpp"
