#pragma once

#include "openapi/OApiFileMetadata.h"
#include "remote/ApiFilesTasklet.h"
#include "remote/ApiRequest.h"

// Checks a local file (there, within the size limit, unchanged since it was
// attached) and sends it to the server for its document.
class ApiUploadFileTasklet : public ApiFilesTasklet
{
    Q_OBJECT

public:
    explicit ApiUploadFileTasklet(QObject *parent = nullptr);

    void run() override;

    // The error with how far the upload came appended to its message.
    ApiError addProgress(const ApiError &error);
    OApiRequestFiles *createFilesApiEngineForUploading();

signals:
    // The file carries the server's file id and hash.
    void uploaded(RemoteFile file);
    void uploadFailed(ApiError error);
    void uploadProgress(qint64 sent, qint64 total);

private slots:
    void uploadFileResult(OApiFileMetadata result);
    void uploadFileFailed(ApiError apiError);
    void emitError(ApiError apiError);
    void saveProgress(qint64 sentBytes, qint64 estimatedBytes);

private:
    void fail(ApiError::Error type, const QString &message = QString());

    qint64 m_sentBytes = 0;
    qint64 m_estimatedBytes = 0;
};
