/*
 * Reads the whole archive into memory, hands it to a request and turns that request's result
 * signals into uploadFinished. The request outlives upload() and deletes itself once it has
 * finished, so no pointer to it is kept here.
 */
#include "crashReports/CrashReportUploader.h"

#include <QFile>

#include "remote/OApiRequestCrashReports.h"
#include "shared/log/ApplicationLog.h"

CrashReportUploader::CrashReportUploader(QObject *parent)
    : QObject(parent)
{
    // Queued connections look up argument types by name at run time, so the name has to match the
    // one in the signal's declaration.
    qRegisterMetaType<CrashReportUploader::UploadResult>("CrashReportUploader::UploadResult");
}

void CrashReportUploader::upload(const QString &path)
{
    LOG << "Uploading crash report" << path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        const QString message
                = QStringLiteral("Unable to read report file %1: %2").arg(path, file.errorString());
        LOG << "Report upload failed" << message;
        // Emitted before upload() returns, so receivers must be connected before the call.
        emit uploadFinished({UploadFailed, QString(), message});
        return;
    }
    const QByteArray report = file.readAll();
    auto *request = new OApiRequestCrashReports();
    connect(request, &OApiRequestCrashReports::uploadReportResult, this,
            &CrashReportUploader::reportSent);
    connect(request, &OApiRequestCrashReports::uploadReportFailed, this,
            &CrashReportUploader::reportUploadFailed);
    connect(request, &ApiRequest::uploadProgress, this, &CrashReportUploader::uploadProgress);
    connect(request, &ApiRequest::finished, request, &QObject::deleteLater);
    request->uploadReport(report);
}

void CrashReportUploader::reportSent(const OApiCrashReport &report)
{
    LOG << "ID" << report.id();
    emit uploadFinished({UploadSuccess, report.id(), QString()});
}

void CrashReportUploader::reportUploadFailed(const ApiError &error)
{
    const QString text = error.toString();
    LOG << "Crash report upload failed" << text;
    emit uploadFinished({UploadFailed, QString(), text});
}

#include "moc_CrashReportUploader.cpp"
