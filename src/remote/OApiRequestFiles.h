#pragma once

#include "openapi/OApiFileMetadata.h"
#include "openapi/OApiFilesMetadataResultList.h"
#include "remote/OpenApiRequest.h"
#include "shared/utils/Option.h"

// The web API's "files" resource: the listing of attached files by document,
// group, catalogue document and change time, and the download, upload and
// removal of one file.
class OApiRequestFiles : public OpenApiRequest
{
    Q_OBJECT

public:
    enum CallType { GetFilesList, DeleteFile, UploadFile, DownloadFile };
    Q_ENUM(CallType)

    explicit OApiRequestFiles(QNetworkAccessManager *manager = nullptr);

public slots:
    virtual void getFilesList(const Option<QString> &documentId, const Option<QString> &groupId,
                              const Option<QString> &addedSince,
                              const Option<QString> &deletedSince, Option<bool> includeTrashed,
                              const Option<QString> &catalogId, Option<qint32> limit,
                              const Option<QString> &marker);
    virtual void getFilesList();
    // The file's bytes written to bodyFile as they arrive; a file larger
    // than sizeLimit bytes fails the download.
    virtual void downloadFile(const QString &fileId, const QString &bodyFile, qint64 sizeLimit);
    virtual void deleteFile(const QString &fileId);
    // documentId names the document the new file belongs to ("Link" header).
    virtual void uploadFile(const QByteArray &file, const Option<QString> &documentId,
                            const Option<QString> &contentDisposition,
                            const Option<QString> &contentType);
    virtual void uploadFile(const QByteArray &file);

signals:
    void getFilesListResult(const OApiFilesMetadataResultList &result,
                            const ApiRequest::ReplyHeaders &replyHeaders);
    void getFilesListFailed(const ApiError &apiError);
    // The bytes are in the named file, closed.
    void downloadFileSaved(const QString &bodyFile, const ApiRequest::ReplyHeaders &replyHeaders);
    void downloadFileFailed(const ApiError &apiError);
    void deleteFileResult();
    void deleteFileFailed(const ApiError &apiError);
    void uploadFileResult(const OApiFileMetadata &result);
    void uploadFileFailed(const ApiError &apiError);

private slots:
    void processCallResult(const QUrl &url, const QVariant &result,
                           const ApiRequest::ReplyHeaders &replyHeaders,
                           const QVariant &userData) override;
    void processCallFailed(const QUrl &url, const ApiError &apiError,
                           const QVariant &userData) override;
};
