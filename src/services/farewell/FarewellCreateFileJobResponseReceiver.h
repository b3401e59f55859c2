/*
 * Declares the QObject that takes the signals of both the Zotero requests and the upload's network
 * reply. One instance serves a whole run of the job, which makes it before the first call.
 */
#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>

#include "openapi/ZoteroApiMultiCreateFileResponse.h"
#include "remote/ApiError.h"
#include "remote/ApiRequest.h"

class FarewellCreateFileJob;

// Hands the answers of the file upload's three steps to its job.
class FarewellCreateFileJobResponseReceiver : public QObject
{
    Q_OBJECT

public:
    explicit FarewellCreateFileJobResponseReceiver(FarewellCreateFileJob *job);
    ~FarewellCreateFileJobResponseReceiver() override;

public slots:
    void postFileAuthorizationResult(const ZoteroApiMultiCreateFileResponse &result,
                                     const ApiRequest::ReplyHeaders &replyHeaders);
    void postFileAuthorizationFailed(const ApiError &apiError);
    void postFileUploadFinishedResult(const QByteArray &dummy,
                                      const ApiRequest::ReplyHeaders &replyHeaders);
    void postFileUploadFinishedFailed(const ApiError &apiError);
    void onFileUploadFinished();
    void onFileUploadError(QNetworkReply::NetworkError error);

private:
    // The owner of this receiver, held as a plain pointer because the job lives longer than the
    // receiver does.
    FarewellCreateFileJob *m_job;
};
