#include "data/sync/GetDocumentsInFoldersSyncActionImpl.h"

#include "data/sync/FoldersSyncProcessor.h"
#include "data/sync/SyncDriver.h"
#include "remote/OApiRequestFolders.h"

GetDocumentsInFoldersSyncActionImpl::GetDocumentsInFoldersSyncActionImpl(
        GroupsSyncProcessor *groupsProcessor, const QString &groupUuid,
        FoldersSyncProcessor *foldersProcessor, SyncDriver *driver)
    : FoldersSyncAction(driver, SynchronizeJob::GetDocumentsInFolders)
    , m_groupsProcessor(groupsProcessor)
    , m_foldersProcessor(foldersProcessor)
    , m_groupUuid(groupUuid)
{
    connect(&m_iterator, &MappingIterator::finished, this,
            &GetDocumentsInFoldersSyncActionImpl::allFoldersProcessed);
}

GetDocumentsInFoldersSyncActionImpl::~GetDocumentsInFoldersSyncActionImpl() = default;

void GetDocumentsInFoldersSyncActionImpl::start()
{
    const QStringList folders = m_foldersProcessor->foldersPendingUpdate(m_groupUuid);
    initProgress(folders.size());
    m_iterator.start(folders, [this](const QVariant &folder) { getDocumentsFromFolder(folder); });
}

void GetDocumentsInFoldersSyncActionImpl::getDocumentsFromFolder(const QVariant &folder)
{
    m_documentUuids.clear();
    m_folderUuid = folder.toString();
    m_pagination.reset(new OpenApiPagination<OApiObjectId>(
            [this](const OApiObjectId &last) { getNextPage(last); },
            [this] { getFromFolderFinished(); },
            [this](const ApiError &error) { getDocumentsInFolderFailed(error); }));
    getFolderPage(m_folderUuid, QString());
}

void GetDocumentsInFoldersSyncActionImpl::getFolderPage(const QString &folderUuid,
                                                        const QString &marker)
{
    m_request = QSharedPointer<OApiRequestFolders>(new OApiRequestFolders, &QObject::deleteLater);
    listenTo(m_request.data());
    connect(m_request.data(), &OApiRequestFolders::getDocumentsInFolderResult, this,
            &GetDocumentsInFoldersSyncActionImpl::getDocumentsInFolderSuccess);
    connect(m_request.data(), &OApiRequestFolders::getDocumentsInFolderFailed, this,
            &GetDocumentsInFoldersSyncActionImpl::getDocumentsInFolderFailed);
    m_request->getDocumentsInFolder(folderUuid, Option<QString>(marker), PageSize,
                                    Option<bool>(true));
}

void GetDocumentsInFoldersSyncActionImpl::getDocumentsInFolderSuccess(
        const OApiObjectIdList &result, const ApiRequest::ReplyHeaders &replyHeaders)
{
    Q_UNUSED(replyHeaders)
    for (const OApiObjectId &id : result)
        m_documentUuids.append(id.id());
    m_pagination->receivedPage(result);
}

void GetDocumentsInFoldersSyncActionImpl::getNextPage(const OApiObjectId &last)
{
    getFolderPage(m_folderUuid, last.id());
}

void GetDocumentsInFoldersSyncActionImpl::getFromFolderFinished()
{
    if (!m_foldersProcessor->processGotDocumentUuidsForFolder(m_documentUuids, m_folderUuid)) {
        restartSync(QStringLiteral("failed to save document/folder relationships for folder %1")
                            .arg(m_folderUuid));
        return;
    }
    m_iterator.next();
    incrementProgress(1, QString());
}

void GetDocumentsInFoldersSyncActionImpl::getDocumentsInFolderFailed(const ApiError &apiError)
{
    driver()->actionFailed(this, apiError);
}

void GetDocumentsInFoldersSyncActionImpl::allFoldersProcessed()
{
    driver()->actionDone(this);
}

#include "moc_GetDocumentsInFoldersSyncActionImpl.cpp"
