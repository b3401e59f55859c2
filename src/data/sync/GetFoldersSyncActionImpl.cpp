#include "data/sync/GetFoldersSyncActionImpl.h"

#include "data/Folder.h"
#include "data/sync/FoldersSyncProcessor.h"
#include "data/sync/ModifyFoldersSyncActionImpl.h"
#include "data/sync/SyncDriver.h"
#include "data/sync/SyncError.h"
#include "libCorvanta/JsonUtils.h"
#include "remote/OApiRequestFolders.h"
#include "shared/text/DateUtils.h"

GetFoldersSyncActionImpl::GetFoldersSyncActionImpl(const QString &groupUuid,
                                                   GroupsSyncProcessor *groupsProcessor,
                                                   FoldersSyncProcessor *foldersProcessor,
                                                   SyncDriver *driver)
    : FoldersSyncAction(driver, SynchronizeJob::GetFolders)
    , m_groupUuid(groupUuid)
    , m_foldersProcessor(foldersProcessor)
{
    Q_UNUSED(groupsProcessor)
    connect(&m_iterator, &MappingIterator::finished, this,
            &GetFoldersSyncActionImpl::allGroupsProcessed);
}

GetFoldersSyncActionImpl::~GetFoldersSyncActionImpl() = default;

void GetFoldersSyncActionImpl::start()
{
    m_iterator.start(QStringList {m_groupUuid}, [this](const QVariant &) { getFromGroup(); });
}

void GetFoldersSyncActionImpl::getFromGroup()
{
    m_received.clear();
    m_pagination.reset(
            new OpenApiPagination<OApiFolder>([this](const OApiFolder &last) { getNextPage(last); },
                                              [this] { getFromGroupFinished(); },
                                              [this](const ApiError &error) {
                                                  getFoldersFailed(error);
                                              }));
    getFolderPage(QString());
}

void GetFoldersSyncActionImpl::getFolderPage(const QString &marker)
{
    m_request = QSharedPointer<OApiRequestFolders>(new OApiRequestFolders, &QObject::deleteLater);
    listenTo(m_request.data());
    connect(m_request.data(), &OApiRequestFolders::getFoldersResult, this,
            &GetFoldersSyncActionImpl::foldersReceived);
    connect(m_request.data(), &OApiRequestFolders::getFoldersFailed, this,
            &GetFoldersSyncActionImpl::getFoldersFailed);
    m_request->getFolders(m_groupUuid, PageSize, Option<QString>(marker));
}

void GetFoldersSyncActionImpl::foldersReceived(const OApiFoldersList &result,
                                               const ApiRequest::ReplyHeaders &replyHeaders)
{
    Q_UNUSED(replyHeaders)
    for (const OApiFolder &folder : result)
        m_received.append(folder);
    m_pagination->receivedPage(result);
}

void GetFoldersSyncActionImpl::getNextPage(const OApiFolder &last)
{
    getFolderPage(last.id());
}

RemoteFolder GetFoldersSyncActionImpl::remoteFolderFromOApiFolder(const OApiFolder &folder)
{
    RemoteFolder remote;
    auto *local = new Folder(nullptr, nullptr, false);
    local->setName(folder.name());
    remote.folder = local;
    remote.remoteUuid = folder.id();
    // "root" is how a top-level place is written (and sent by the upload):
    // taken for a parent id, no such folder would be found and the folder
    // would go with its sub-folders and links.
    if (!folder.parentId().isEmpty() && folder.parentId() != QLatin1String("root"))
        remote.parentRemoteUuid = folder.parentId();
    remote.status = RemoteEnums::ObjectUnchanged;
    if (!folder.modified().isEmpty())
        remote.version = quint64(DateUtils::msecsSinceEpochFromIso8601(folder.modified()));
    else if (!folder.created().isEmpty())
        remote.version = quint64(DateUtils::msecsSinceEpochFromIso8601(folder.created()));
    const QVariantMap clientData = JsonUtils::parseObject(folder.clientData());
    local->setSyncPolicy(SyncedFilter::syncPolicyFromString(
            clientData.value(QStringLiteral("sync_files")).toString()));
    remote.creationToken = ModifyFoldersSyncActionImpl::creationTokenOf(clientData);
    return remote;
}

void GetFoldersSyncActionImpl::getFromGroupFinished()
{
    QList<RemoteFolder> folders;
    folders.reserve(m_received.size());
    for (const OApiFolder &folder : qAsConst(m_received))
        folders.append(remoteFolderFromOApiFolder(folder));
    m_foldersProcessor->processNewOrModifiedGroupFolders(m_groupUuid, folders);
    // Folders the store did not take over still have no parent.
    for (const RemoteFolder &folder : qAsConst(folders)) {
        if (folder.folder && !folder.folder->parent() && !folder.folder->parentFilter())
            delete folder.folder.data();
    }
    m_iterator.next();
}

void GetFoldersSyncActionImpl::allGroupsProcessed()
{
    driver()->actionDone(this);
}

void GetFoldersSyncActionImpl::getFoldersFailed(const ApiError &apiError)
{
    if (apiError.httpStatus().hasValue() && apiError.httpStatus().value() == 404) {
        driver()->restartSync(this, SyncError(SynchronizeJob::GetFolders, apiError.errorMessage()));
        return;
    }
    driver()->actionFailed(this, apiError);
}

#include "moc_GetFoldersSyncActionImpl.cpp"
