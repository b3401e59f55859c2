/*
 * Posts a crash report as a raw body and reads the answer as an OApiCrashReport record. The call
 * type sent as user data is checked on return, and a body that cannot be read goes out through the
 * same signal as a failed upload.
 */
#include "remote/OApiRequestCrashReports.h"

#include "remote/OApiRequestCall.h"

OApiRequestCrashReports::OApiRequestCrashReports(QNetworkAccessManager *manager)
    : OpenApiRequest(QStringLiteral("crash_reports"), 2, manager)
{ }

void OApiRequestCrashReports::uploadReport(const QByteArray &report)
{
    OApiRequestCall request(QVariant::fromValue(UploadReport));
    // Status 201 is expected because the upload creates a resource.
    request.rawBody(report).expect(201);
    call(QStringLiteral("post"), createQueryPath(QString()), request.attributes());
}

void OApiRequestCrashReports::processCallResult(const QUrl &, const QVariant &result,
                                                const ApiRequest::ReplyHeaders &,
                                                const QVariant &userData)
{
    // Only answers to an upload are read; others pass without a signal.
    if (oapiCallTypeOf<CallType>(userData) != UploadReport)
        return;
    oapiReadRecord<OApiCrashReport>(
            result, "OApiCrashReport",
            [this](const OApiCrashReport &r) { emit uploadReportResult(r); },
            [this](const ApiError &e) { emit uploadReportFailed(e); });
}

void OApiRequestCrashReports::processCallFailed(const QUrl &, const ApiError &apiError,
                                                const QVariant &userData)
{
    if (oapiCallTypeOf<CallType>(userData) == UploadReport)
        emit uploadReportFailed(apiError);
}

#include "moc_OApiRequestCrashReports.cpp"
