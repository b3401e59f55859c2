#pragma once

#include <QScopedPointer>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include "data/sync/FoldersSyncAction.h"
#include "data/sync/MappingIteratorFolders.h"
#include "openapi/OApiObjectIdList.h"
#include "remote/ApiError.h"
#include "remote/ApiRequest.h"
#include "remote/OpenApiPagination.h"

class FoldersSyncProcessor;
class GroupsSyncProcessor;
class OApiRequestFolders;

// Lists the documents of every folder of the group whose content may have
// changed on the server, and has the store reconcile the folder's links.
class GetDocumentsInFoldersSyncActionImpl : public FoldersSyncAction
{
    Q_OBJECT

public:
    static const int PageSize = 200;

    GetDocumentsInFoldersSyncActionImpl(GroupsSyncProcessor *groupsProcessor,
                                        const QString &groupUuid,
                                        FoldersSyncProcessor *foldersProcessor, SyncDriver *driver);
    ~GetDocumentsInFoldersSyncActionImpl() override;

    void start() override;

private slots:
    void allFoldersProcessed();
    void getDocumentsInFolderSuccess(const OApiObjectIdList &result,
                                     const ApiRequest::ReplyHeaders &replyHeaders);
    void getDocumentsInFolderFailed(const ApiError &apiError);

private:
    void getDocumentsFromFolder(const QVariant &folder);
    void getFolderPage(const QString &folderUuid, const QString &marker);
    void getNextPage(const OApiObjectId &last);
    void getFromFolderFinished();

    QSharedPointer<OApiRequestFolders> m_request;
    QScopedPointer<OpenApiPagination<OApiObjectId>> m_pagination;
    GroupsSyncProcessor *m_groupsProcessor;
    FoldersSyncProcessor *m_foldersProcessor;
    MappingIteratorFolders m_iterator;
    QString m_folderUuid;
    QStringList m_documentUuids;
    QString m_groupUuid;
};
