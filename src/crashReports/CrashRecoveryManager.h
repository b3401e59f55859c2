#pragma once

#include <QObject>
#include <QString>

#include <functional>

#include "crashReports/CrashReportUploader.h"

class CrashHandler;

// After an unclean exit: writes the crash report at once, uploads it once a
// signed-in session exists and retries on a fixed schedule; deletes itself
// when the report is sent, when it gives up, or when no report was written.
class CrashRecoveryManager : public QObject
{
    Q_OBJECT

public:
    // Calls the function after the delay; the default is a single-shot
    // timer. Tests put their own clock here.
    using RetryTimer = std::function<void(int delayMs, const std::function<void()> &retry)>;

    explicit CrashRecoveryManager(const CrashHandler *crashHandler,
                                  const RetryTimer &retryTimer = RetryTimer());
    ~CrashRecoveryManager() override;

    bool isSendingReport() const { return m_uploader != nullptr; }

public slots:
    void onTryTimeout();
    void onUploadFinished(const CrashReportUploader::UploadResult &result);

private:
    void scheduleNextTry();

    const CrashHandler *m_crashHandler;
    int m_retryIndex = -1;
    CrashReportUploader *m_uploader = nullptr;
    QString m_reportPath;
    RetryTimer m_retryTimer;
};
