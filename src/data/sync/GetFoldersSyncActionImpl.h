#pragma once

#include <QList>
#include <QScopedPointer>
#include <QSharedPointer>
#include <QString>

#include "data/sync/FoldersSyncAction.h"
#include "data/sync/MappingIteratorFolders.h"
#include "openapi/OApiFoldersList.h"
#include "remote/ApiError.h"
#include "remote/ApiRequest.h"
#include "remote/OpenApiPagination.h"
#include "remote/RemoteFolder.h"

class FoldersSyncProcessor;
class GroupsSyncProcessor;
class OApiRequestFolders;

// Brings the server's folders of one group into the library: lists them page
// by page and hands the whole list to the store.
class GetFoldersSyncActionImpl : public FoldersSyncAction
{
    Q_OBJECT

public:
    static const int PageSize = 200;

    GetFoldersSyncActionImpl(const QString &groupUuid, GroupsSyncProcessor *groupsProcessor,
                             FoldersSyncProcessor *foldersProcessor, SyncDriver *driver);
    ~GetFoldersSyncActionImpl() override;

    void start() override;

    // The server's folder as the store takes it: a new folder object without
    // parent or store, its version from "modified", else "created", else 0.
    static RemoteFolder remoteFolderFromOApiFolder(const OApiFolder &folder);

private slots:
    void allGroupsProcessed();
    void foldersReceived(const OApiFoldersList &result,
                         const ApiRequest::ReplyHeaders &replyHeaders);
    void getFoldersFailed(const ApiError &apiError);

private:
    void getFromGroup();
    void getFolderPage(const QString &marker);
    void getNextPage(const OApiFolder &last);
    void getFromGroupFinished();

    QString m_groupUuid;
    FoldersSyncProcessor *m_foldersProcessor;
    MappingIteratorFolders m_iterator;
    QScopedPointer<OpenApiPagination<OApiFolder>> m_pagination;
    QSharedPointer<OApiRequestFolders> m_request;
    QList<OApiFolder> m_received;
};
