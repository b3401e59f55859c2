#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

#include "openapi/OApiCrashReport.h"
#include "remote/ApiError.h"

// Sends one crash report archive to the web service's "crash_reports"
// resource; every outcome arrives as one uploadFinished.
class CrashReportUploader : public QObject
{
    Q_OBJECT

public:
    enum UploadStatus { UploadSuccess = 0, UploadFailed = 1 };

    struct UploadResult
    {
        UploadStatus status = UploadFailed;
        QString reportId; // on success
        QString errorText; // on failure
    };

    explicit CrashReportUploader(QObject *parent = nullptr);

    void upload(const QString &path);

signals:
    void uploadFinished(CrashReportUploader::UploadResult result);
    void uploadProgress(qint64 sent, qint64 total);

public slots:
    void reportSent(const OApiCrashReport &report);
    void reportUploadFailed(const ApiError &error);
};

Q_DECLARE_METATYPE(CrashReportUploader::UploadResult)
