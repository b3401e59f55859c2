#pragma once

#include "openapi/OApiCrashReport.h"
#include "remote/OpenApiRequest.h"

#include <QByteArray>

// The web API's "crash_reports" resource: the upload of one crash report.
class OApiRequestCrashReports : public OpenApiRequest
{
    Q_OBJECT

public:
    enum CallType { UploadReport };
    Q_ENUM(CallType)

    explicit OApiRequestCrashReports(QNetworkAccessManager *manager = nullptr);

public slots:
    // The report's bytes go out unchanged as the request body.
    virtual void uploadReport(const QByteArray &report);

signals:
    void uploadReportResult(const OApiCrashReport &report);
    void uploadReportFailed(const ApiError &apiError);

private slots:
    void processCallResult(const QUrl &url, const QVariant &result,
                           const ApiRequest::ReplyHeaders &replyHeaders,
                           const QVariant &userData) override;
    void processCallFailed(const QUrl &url, const ApiError &apiError,
                           const QVariant &userData) override;
};
