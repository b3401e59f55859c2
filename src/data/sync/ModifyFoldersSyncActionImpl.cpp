#include "data/sync/ModifyFoldersSyncActionImpl.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>

#include "data/Folder.h"
#include "data/sync/FoldersSyncProcessor.h"
#include "data/sync/GroupsSyncProcessor.h"
#include "data/sync/SyncDriver.h"
#include "libCorvanta/JsonUtils.h"
#include "remote/OApiRequestFolders.h"
#include "remote/RemoteGroup.h"
#include "shared/text/DateUtils.h"

namespace {

const int temporaryNamePrefixLength = 150;

bool hasHttpStatus(const ApiError &error, int status)
{
    return error.networkError().httpStatus() == status;
}

} // namespace

ModifyFoldersSyncActionImpl::ModifyFoldersSyncActionImpl(const QString &groupUuid,
                                                         GroupsSyncProcessor *groupsProcessor,
                                                         FoldersSyncProcessor *foldersProcessor,
                                                         SyncDriver *driver)
    : FoldersSyncAction(driver, SynchronizeJob::CreateRemoveAndModifyFolders)
    , m_groupUuid(groupUuid)
    , m_groupsProcessor(groupsProcessor)
    , m_foldersProcessor(foldersProcessor)
{ }

ModifyFoldersSyncActionImpl::~ModifyFoldersSyncActionImpl() = default;

QString ModifyFoldersSyncActionImpl::temporaryName(const QString &name, qint64 msecsSinceEpoch)
{
    return QStringLiteral(".renaming %1 %2")
            .arg(name.left(temporaryNamePrefixLength))
            .arg(msecsSinceEpoch);
}

bool ModifyFoldersSyncActionImpl::isTemporaryNameOf(const QString &serverName, const QString &name)
{
    const QString head = QStringLiteral(".renaming %1 ").arg(name.left(temporaryNamePrefixLength));
    if (!serverName.startsWith(head) || serverName.size() == head.size())
        return false;
    for (int i = head.size(); i < serverName.size(); ++i) {
        if (!serverName.at(i).isDigit())
            return false;
    }
    return true;
}

void ModifyFoldersSyncActionImpl::start()
{
    m_conflictedFolders.clear();
    m_deferredRenames.clear();
    processNextFolder();
}

ModifyFoldersSyncActionImpl::FolderName *ModifyFoldersSyncActionImpl::deferredRename(Folder *folder)
{
    for (FolderName &entry : m_deferredRenames) {
        if (entry.folder && entry.folder == folder)
            return &entry;
    }
    return nullptr;
}

Option<RemoteFolder> ModifyFoldersSyncActionImpl::getNextFolder()
{
    for (;;) {
        const QList<RemoteFolder> folders
                = m_groupsProcessor->remoteGroupFromRemoteUuid(m_groupUuid).folders;
        QHash<int, int> parents;
        for (const RemoteFolder &folder : folders) {
            if (folder.parentLocalId != 0)
                parents.insert(folder.localId, folder.parentLocalId);
        }
        const auto depth = [&parents](int localId) {
            int steps = 0;
            // A parent chain never holds more steps than there are entries.
            while (parents.contains(localId) && steps <= parents.size()) {
                localId = parents.value(localId);
                ++steps;
            }
            return steps;
        };
        int best = -1;
        int bestDepth = 0;
        bool bestRemoved = false;
        for (int i = 0; i < folders.size(); ++i) {
            const RemoteFolder &folder = folders.at(i);
            if (folder.status != RemoteEnums::ObjectCreated
                && folder.status != RemoteEnums::ObjectModified
                && folder.status != RemoteEnums::ObjectRemoved)
                continue;
            const FolderName *waiting = folder.folder ? deferredRename(folder.folder) : nullptr;
            if (waiting && waiting->sent)
                continue;
            // Its parent is not on the server yet: sent now, it would land at
            // the top there. A parent going out in this step goes first.
            if (folder.parentLocalId != 0 && folder.parentRemoteUuid.isEmpty())
                continue;
            // Deletions go last: the server deletes a folder with what it
            // still holds inside, which may be a folder moved out of it here.
            const bool removed = folder.status == RemoteEnums::ObjectRemoved;
            const int folderDepth = depth(folder.localId);
            if (best < 0 || (removed == bestRemoved && folderDepth < bestDepth)
                || (bestRemoved && !removed)) {
                best = i;
                bestDepth = folderDepth;
                bestRemoved = removed;
            }
        }
        if (best >= 0)
            return folders.at(best);
        if (m_deferredRenames.isEmpty())
            return {};
        // Nothing else is pending: the first waiting folder goes out under
        // its own name again (it is marked changed already).
        m_deferredRenames.removeFirst();
    }
}

OApiFolder ModifyFoldersSyncActionImpl::remoteFolderToOApiFolder(const RemoteFolder &folder) const
{
    OApiFolder record;
    if (!folder.remoteUuid.isEmpty())
        record.setId(folder.remoteUuid);
    if (!m_groupUuid.isEmpty())
        record.setGroupId(m_groupUuid);
    QString name = folder.folder ? folder.folder->name() : QString();
    for (const FolderName &entry : m_deferredRenames) {
        if (entry.folder && entry.folder == folder.folder)
            name = entry.temporaryName;
    }
    record.setName(name);
    // "root" only for the top level: a parent without a server uuid is not.
    if (!folder.parentRemoteUuid.isEmpty())
        record.setParentId(folder.parentRemoteUuid);
    else if (folder.status != RemoteEnums::ObjectCreated && folder.parentLocalId == 0)
        record.setParentId(QStringLiteral("root"));
    const SyncedFilter::SyncPolicy policy
            = folder.folder ? folder.folder->syncPolicy() : SyncedFilter::SyncPolicyNotSet;
    record.setClientData(QString::fromUtf8(
            JsonUtils::formatJson(QVariantMap {{QStringLiteral("sync_files"),
                                                SyncedFilter::stringFromSyncPolicy(policy)}},
                                  false)));
    return record;
}

quint64 ModifyFoldersSyncActionImpl::creationTokenOf(const QVariantMap &clientData)
{
    return clientData.value(QStringLiteral("dorazer_creation")).toString().toULongLong();
}

OApiFolder ModifyFoldersSyncActionImpl::withCreationToken(OApiFolder record, quint64 token)
{
    QVariantMap clientData = JsonUtils::parseObject(record.clientData());
    clientData.insert(QStringLiteral("dorazer_creation"), QString::number(token));
    record.setClientData(QString::fromUtf8(JsonUtils::formatJson(clientData, false)));
    return record;
}

void ModifyFoldersSyncActionImpl::newRequest()
{
    m_request = QSharedPointer<OApiRequestFolders>(new OApiRequestFolders, &QObject::deleteLater);
    listenTo(m_request.data());
}

void ModifyFoldersSyncActionImpl::processNextFolder()
{
    const Option<RemoteFolder> next = getNextFolder();
    if (!next.hasValue()) {
        done();
        return;
    }
    const RemoteFolder folder = next.value();
    m_folder = folder.folder;
    m_folderUuid = folder.remoteUuid;
    m_status = folder.status;
    newRequest();
    switch (folder.status) {
    case RemoteEnums::ObjectCreated:
        connect(m_request.data(), &OApiRequestFolders::createFolderResult, this,
                &ModifyFoldersSyncActionImpl::folderCreated);
        connect(m_request.data(), &OApiRequestFolders::createFolderFailed, this,
                &ModifyFoldersSyncActionImpl::operationFailed);
        m_sent = remoteFolderToOApiFolder(folder);
        m_sentParentId = folder.parentLocalId;
        m_sentLocalId = folder.localId;
        m_request->createFolder(withCreationToken(
                m_sent,
                m_foldersProcessor->folderCreationSent(folder.localId, m_sent.name(),
                                                       m_sent.parentId())));
        break;
    case RemoteEnums::ObjectRemoved:
        connect(m_request.data(), &OApiRequestFolders::removeFolderResult, this,
                &ModifyFoldersSyncActionImpl::folderRemoved);
        connect(m_request.data(), &OApiRequestFolders::removeFolderFailed, this,
                &ModifyFoldersSyncActionImpl::operationFailed);
        m_request->removeFolder(folder.remoteUuid);
        break;
    default: {
        connect(m_request.data(), &OApiRequestFolders::updateFolderResult, this,
                &ModifyFoldersSyncActionImpl::folderUpdated);
        connect(m_request.data(), &OApiRequestFolders::updateFolderFailed, this,
                &ModifyFoldersSyncActionImpl::operationFailed);
        const OApiFolder record = remoteFolderToOApiFolder(folder);
        m_sent = record;
        m_sentParentId = folder.parentLocalId;
        m_request->updateFolder(record, record.id());
        break;
    }
    }
}

void ModifyFoldersSyncActionImpl::markChangedSinceSent()
{
    const RemoteFolder local = m_foldersProcessor->remoteFolderFromFolder(m_folder);
    const OApiFolder now = remoteFolderToOApiFolder(local);
    // A creation of a top-level folder carries no parent, its later changes
    // "root": both name the top level.
    const auto parentOf = [](const OApiFolder &record) {
        return record.parentId() == QLatin1String("root") ? QString() : record.parentId();
    };
    if (now.name() != m_sent.name() || parentOf(now) != parentOf(m_sent)
        || local.parentLocalId != m_sentParentId || now.clientData() != m_sent.clientData())
        m_foldersProcessor->markFolderAsModified(m_folder);
}

void ModifyFoldersSyncActionImpl::temporaryNameSent(Folder *folder, int localId)
{
    FolderName *entry = deferredRename(folder);
    if (!entry || localId == 0)
        return;
    entry->sent = true;
    // Recorded at once, so that the folder's own name goes out again even
    // when this run does not get that far.
    m_foldersProcessor->markFolderAsModified(folder);
}

void ModifyFoldersSyncActionImpl::folderCreated(const OApiFolder &folder)
{
    const RemoteFolder local
            = m_folder ? m_foldersProcessor->remoteFolderFromFolder(m_folder) : RemoteFolder();
    if (local.localId == 0) {
        // Deleted while the creation was on its way: the server's new folder
        // goes too, whatever the answer.
        newRequest();
        connect(m_request.data(), &OApiRequestFolders::removeFolderResult, this,
                &ModifyFoldersSyncActionImpl::processNextFolder);
        connect(m_request.data(), &OApiRequestFolders::removeFolderFailed, this,
                &ModifyFoldersSyncActionImpl::processNextFolder);
        m_request->removeFolder(folder.id());
        return;
    }
    m_foldersProcessor->updateSyncedCreatedFolder(
            local.localId, folder.id(),
            quint64(DateUtils::msecsSinceEpochFromIso8601(folder.created())));
    // A rename or move made while the creation was on its way goes out
    // next; the server holds the folder as it was sent.
    markChangedSinceSent();
    temporaryNameSent(m_folder, local.localId);
    processNextFolder();
}

void ModifyFoldersSyncActionImpl::folderUpdated(const OApiFolder &folder)
{
    const quint64 version = quint64(DateUtils::msecsSinceEpochFromIso8601(folder.modified()));
    m_foldersProcessor->updateSyncedModifiedFolder(folder.id(), version);
    if (m_folder) {
        markChangedSinceSent();
        temporaryNameSent(m_folder, m_foldersProcessor->remoteFolderFromFolder(m_folder).localId);
    }
    processNextFolder();
}

void ModifyFoldersSyncActionImpl::folderRemoved()
{
    m_foldersProcessor->updateSyncedRemovedFolder(m_folderUuid);
    processNextFolder();
}

void ModifyFoldersSyncActionImpl::operationFailed(const ApiError &apiError)
{
    const int httpStatus = apiError.networkError().httpStatus();
    // By the id it was sent under: the folder may be gone by now.
    if (m_status == RemoteEnums::ObjectCreated)
        m_foldersProcessor->folderCreationFailed(m_sentLocalId,
                                                 httpStatus >= 400 && httpStatus < 500);
    if (hasHttpStatus(apiError, 409) && m_folder) {
        if (m_conflictedFolders.contains(m_folder)) {
            restartSync(QStringLiteral("Folder create or update failed due to conflict: %1")
                                .arg(apiError.toString()));
            return;
        }
        const QString name = m_folder->name();
        m_folder->setUniqueName(name);
        if (m_folder->name() == name && !deferredRename(m_folder)) {
            // The clash is with a folder only the server knows.
            m_deferredRenames.append(
                    {m_folder, temporaryName(name, QDateTime::currentMSecsSinceEpoch()), false});
        }
        m_conflictedFolders.append(m_folder);
        processNextFolder();
        return;
    }
    if (hasHttpStatus(apiError, 404) && m_status == RemoteEnums::ObjectModified && m_folder) {
        const RemoteFolder local = m_foldersProcessor->remoteFolderFromFolder(m_folder);
        m_foldersProcessor->markFolderAsCreated(local.localId, local.localGroupId);
        processNextFolder();
        return;
    }
    if (hasHttpStatus(apiError, 404) && m_status == RemoteEnums::ObjectRemoved) {
        m_foldersProcessor->updateSyncedRemovedFolder(m_folderUuid);
        processNextFolder();
        return;
    }
    fail(apiError);
}

#include "moc_ModifyFoldersSyncActionImpl.cpp"
