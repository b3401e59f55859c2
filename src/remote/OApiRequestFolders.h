#pragma once

#include "openapi/OApiFolder.h"
#include "openapi/OApiFoldersList.h"
#include "openapi/OApiObjectId.h"
#include "openapi/OApiObjectIdList.h"
#include "remote/OpenApiRequest.h"
#include "shared/utils/Option.h"

// The web API's "folders" resource: pages of the folders, their creation,
// change and removal, and the documents a folder holds.
class OApiRequestFolders : public OpenApiRequest
{
    Q_OBJECT

public:
    enum CallType {
        GetDocumentsInFolder,
        CreateFolder,
        PutDocumentIntoFolder,
        UpdateFolder,
        GetFolders,
        RemoveFolder,
        RemoveDocumentFromFolder
    };
    Q_ENUM(CallType)

    explicit OApiRequestFolders(QNetworkAccessManager *manager = nullptr);

public slots:
    virtual void getDocumentsInFolder(const QString &folderId, const Option<QString> &marker,
                                      int limit, Option<bool> includeTrashed);
    virtual void getDocumentsInFolder(const QString &folderId, int limit);
    virtual void createFolder(const OApiFolder &folder);
    virtual void putDocumentIntoFolder(const QString &folderId, OApiObjectId objectid);
    virtual void updateFolder(const OApiFolder &folder, const QString &folderId);
    virtual void getFolders(const QString &groupId, int limit, const Option<QString> &marker);
    virtual void getFolders(const QString &groupId, int limit);
    virtual void removeFolder(const QString &folderId);
    virtual void removeDocumentFromFolder(const QString &folderId, const QString &documentId);

signals:
    void getDocumentsInFolderResult(const OApiObjectIdList &result,
                                    const ApiRequest::ReplyHeaders &replyHeaders);
    void getDocumentsInFolderFailed(const ApiError &apiError);
    void createFolderResult(const OApiFolder &result);
    void createFolderFailed(const ApiError &apiError);
    void putDocumentIntoFolderResult();
    void putDocumentIntoFolderFailed(const ApiError &apiError);
    void updateFolderResult(const OApiFolder &result);
    void updateFolderFailed(const ApiError &apiError);
    void getFoldersResult(const OApiFoldersList &result,
                          const ApiRequest::ReplyHeaders &replyHeaders);
    void getFoldersFailed(const ApiError &apiError);
    void removeFolderResult();
    void removeFolderFailed(const ApiError &apiError);
    void removeDocumentFromFolderResult();
    void removeDocumentFromFolderFailed(const ApiError &apiError);

private slots:
    void processCallResult(const QUrl &url, const QVariant &result,
                           const ApiRequest::ReplyHeaders &replyHeaders,
                           const QVariant &userData) override;
    void processCallFailed(const QUrl &url, const ApiError &apiError,
                           const QVariant &userData) override;
};
